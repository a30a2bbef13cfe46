// Which arguments the window program answers instead of starting, and that its usage stays
// within a terminal's 80 columns. The built program's answers without a display are
// e2e/answers_without_display_test.sh's.
#include "app/program/help_and_version.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace htmltitles {
namespace {

// Feeds argument lists without a program name to AnswerAsked and compares the answer, where
// nullopt means that the window starts, then reads the help that AnswerText gives as plain text.
// An option counts only when a whole argument equals it, and its place in the list does not
// matter.
TEST(AnswerAsked, IsTheHelpOrTheVersionForTheirExactSpellingsAlone) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    std::optional<ProgramAnswer> answer;
  };
  const Case cases[] = {
      {"no argument", {}, std::nullopt},
      {"help", {"--help"}, ProgramAnswer::kHelp},
      {"version", {"--version"}, ProgramAnswer::kVersion},
      {"help wins over the version", {"--version", "--help"}, ProgramAnswer::kHelp},
      {"among arguments that are passed over",
       {"-style", "windows", "--version"},
       ProgramAnswer::kVersion},
      {"the short form starts the window", {"-h"}, std::nullopt},
      {"a value makes it another argument", {"--help=1"}, std::nullopt},
      {"a prefix", {"--vers"}, std::nullopt},
      {"Qt's own options", {"-platform", "offscreen", "-reverse"}, std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AnswerAsked(row.arguments), row.answer);
  }
}

TEST(AnswerText, FitsATerminalAndNamesTheDriverAndTheManuals) {
  const std::string usage(AnswerText(ProgramAnswer::kHelp));
  EXPECT_TRUE(usage.starts_with("Usage: htmltitles ")) << usage;
  EXPECT_TRUE(usage.ends_with(".\n")) << usage;
  // The comma in "man htmltitles," matters: "man htmltitles-cli" alone would satisfy a search for
  // "man htmltitles".
  for (const char* named :
       {"--help", "--version", "htmltitles-cli --help", "man htmltitles,", "man htmltitles-cli"}) {
    EXPECT_NE(usage.find(named), std::string::npos) << named;
  }
  std::istringstream lines(usage);
  // getline drops the line break, so size counts the text alone. It counts bytes, so a letter
  // outside ASCII would weigh more than its one column.
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace htmltitles
