// The driver's command line: at most one directory, "--help"/"-h", and "--" before a
// directory whose name begins with "-".
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace htmltitles::cli {
namespace {

// Rows that must parse without an error, so help and directory can be compared outright. A missing
// directory and an empty argument both leave directory empty; that field alone cannot tell them
// apart.
TEST(ParseCommandLine, TakesOneDirectoryHelpAndTheEndOfOptions) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    bool help;
    std::string directory;
  };
  // The first "--" is consumed and whatever follows it is a directory, which is why {"--", "--"}
  // gives "--" while {"site", "--"} still gives "site".
  const Case cases[] = {
      {"nothing", {}, false, ""},
      {"one directory", {"/srv/site"}, false, "/srv/site"},
      {"bytes unchanged", {" d\xE9 \\"}, false, " d\xE9 \\"},
      {"empty argument", {""}, false, ""},
      {"long help", {"--help"}, true, ""},
      {"short help", {"-h"}, true, ""},
      {"help with a directory", {"site", "--help"}, true, "site"},
      {"end of options alone", {"--"}, false, ""},
      {"dash name after end of options", {"--", "-dir"}, false, "-dir"},
      {"help after end of options is a directory", {"--", "--help"}, false, "--help"},
      {"second end of options is a directory", {"--", "--"}, false, "--"},
      {"end of options after the directory", {"site", "--"}, false, "site"},
      {"lone dash is a directory", {"-"}, false, "-"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const CommandLine line = ParseCommandLine(row.arguments);
    EXPECT_EQ(line.error, std::nullopt);
    EXPECT_EQ(line.help, row.help);
    EXPECT_EQ(line.directory, row.directory);
  }
}

TEST(ParseCommandLine, RejectsUnknownOptionsAndASecondDirectory) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    // The quotes belong to the expected text: "'-x'" would not be found in a message that quotes a
    // longer option such as '-xy'.
    std::string named;  // what the message has to quote
  };
  // The row {"", "two"} shows that an empty argument already takes the one place for a directory,
  // although directory looks unset afterwards.
  const Case cases[] = {
      {"unknown short option", {"-x"}, "'-x'"},
      {"unknown long option", {"--verbose"}, "'--verbose'"},
      {"options are not combined", {"-hx"}, "'-hx'"},
      {"option after the directory", {"site", "-x"}, "'-x'"},
      {"unknown option after help", {"--help", "-x"}, "'-x'"},
      {"two directories", {"one", "two"}, "'two'"},
      {"two directories after end of options", {"--", "one", "-two"}, "'-two'"},
      {"empty first directory", {"", "two"}, "'two'"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const CommandLine line = ParseCommandLine(row.arguments);
    // This has to be an ASSERT, because the next line dereferences error. A failure here ends the
    // whole test, so the rows after it do not run.
    ASSERT_TRUE(line.error.has_value());
    EXPECT_NE(line.error->find(row.named), std::string::npos) << *line.error;
  }
}

}  // namespace
}  // namespace htmltitles::cli
