// The completion scripts for bash, zsh and fish: the built ones are the option table's, each
// names every spelling, and the shells themselves complete options, no path where a number is
// due, and paths as operands, with the help's words beside them however they are quoted. Bash
// is always there; zsh and fish only where they are installed.
#include "cli/shell_completion.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_line.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

#ifndef HTMLTITLES_COMPLETION_DIR
#error "the build defines HTMLTITLES_COMPLETION_DIR as the folder of the built scripts"
#endif

extern char** environ;

namespace htmltitles::cli {
namespace {

using test::TempDir;
using Words = std::vector<std::string>;

const std::string kBuilt = HTMLTITLES_COMPLETION_DIR;
const std::string kBashScript = kBuilt + "/htmltitles-cli.bash";
const std::string kZshScript = kBuilt + "/_htmltitles-cli";
const std::string kFishScript = kBuilt + "/htmltitles-cli.fish";

// A table whose help holds what each shell's quoting has to keep.
constexpr std::string_view kAwkwardHelp =
    R"(it's "quoted" \ \\ $HOME `id` $(touch run) [x] ]: {a,b} 100%; not shown)";
const std::string kAwkwardDescription(kAwkwardHelp.substr(0, kAwkwardHelp.find(';')));
const Option kAwkward[] = {
    {.short_name = 'a',
     .long_name = "awkward",
     .flag = [](CommandLine& line) -> bool& { return line.quiet; },
     .help = kAwkwardHelp},
    {.long_name = "count",
     .number = [](CommandLine& line) -> unsigned& { return line.threads; },
     .range = {1, 9},
     .value_name = "N:M",
     .help = "count to N"},
    {.help = "end the options"},
};

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + program).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

// Runs the command in the folder, for a minute at most, with home as its home directory, so
// that what a shell keeps there stays in the test; returns its standard output. The test fails
// unless the command exits with status 0.
std::string OutputOf(const Words& command, const std::string& folder, const std::string& home) {
  Words words = {"timeout", "60", "env"};
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    words.insert(words.end(), {"-u", variable});
  }
  words.push_back("HOME=" + home);
  words.insert(words.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  int ends[2];
  if (pipe(ends) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    throw std::system_error(error, std::generic_category(), "posix_spawnp");
  }
  std::string out;
  char buffer[4096];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) {
      out.append(buffer, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      break;
    }
  }
  close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << command[0] << " ended with status " << status << "; its output:\n"
      << out;
  return out;
}

Words Lines(const std::string& text) {
  Words lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

Words Sorted(Words words) {
  std::sort(words.begin(), words.end());
  return words;
}

Words Spellings(std::span<const Option> options) {
  Words spellings;
  for (const Option& option : options) {
    if (option.short_name != '\0') {
      spellings.push_back(std::string{'-', option.short_name});
    }
    spellings.push_back("--" + std::string(option.long_name));
  }
  return spellings;
}

Words SpellingsStartingWith(std::string_view prefix) {
  Words spellings = Spellings(Options());
  std::erase_if(spellings,
                [&](const std::string& spelling) { return !spelling.starts_with(prefix); });
  return Sorted(spellings);
}

// A folder to complete paths in: a file, a file whose name begins with "-", and a folder.
class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("a.htm", "");
    folder_.Write("-dash.htm", "");
    std::filesystem::create_directory(folder_ / "sub");
  }

  // The script for the table, written where zsh and fish find it by its name.
  std::string Write(Shell shell, std::span<const Option> options) const {
    const char* names[] = {"htmltitles-cli.bash", "_htmltitles-cli", "htmltitles-cli.fish"};
    return scripts_.Write(names[static_cast<int>(shell)], CompletionScript(shell, options));
  }

  // What bash's completion function, found as `complete` registered it, leaves in COMPREPLY
  // for the words after the program's name, the last being completed; sorted.
  Words BashCompletes(const std::string& script, const Words& words) const {
    static constexpr char kComplete[] = R"bash(
      source "$1" || exit
      shift
      registered=$(complete -p htmltitles-cli) || exit
      function=${registered#*-F }
      function=${function%% *}
      COMP_WORDS=(htmltitles-cli "$@")
      COMP_CWORD=$#
      COMP_LINE=${COMP_WORDS[*]}
      COMP_POINT=${#COMP_LINE}
      "$function" htmltitles-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}"; fi
    )bash";
    Words command = {"bash", "--norc", "--noprofile", "-c", kComplete, "bash", script};
    command.insert(command.end(), words.begin(), words.end());
    return Sorted(Lines(OutputOf(command, folder_.Path(), home_.Path())));
  }

  // What fish offers for the command line, each a candidate, a tab and its description.
  Words FishOffers(const std::string& script, const std::string& line) const {
    return Sorted(Lines(OutputOf(
        {"fish", "--no-config", "-c", "source $argv[1]; and complete -C $argv[2]", script, line},
        folder_.Path(), home_.Path())));
  }

  // What an interactive zsh shows after Tab at the end of the line, without the terminal's
  // control sequences; compinit finds the script in its folder.
  std::string ZshLists(const std::string& script, const std::string& line) const {
    // The prompt, "42> ", and the marker, "MARK_2", show as typed before they show as output;
    // keys are typed only when the line editor waits for them, as the terminal would take
    // them as a line of its own before.
    static constexpr char kList[] = R"zsh(
      zmodload zsh/zpty || exit
      zpty shell zsh -f -i
      zpty -w shell "stty rows 200 columns 300; bindkey -e; LISTMAX=0; fpath=(${(q)1} \$fpath)"
      zpty -w shell 'autoload -Uz compinit; compinit -u -D; zstyle :completion:\* format "<%d>"'
      zpty -w shell 'PS1="$((40 + 2))> "'
      zpty -r shell out '*42> '
      zpty -w -n shell "$2"$'\t'
      zpty -w shell $'\x15''print MARK_$((1 + 1))'
      zpty -r shell out '*MARK_2*'
      print -r -- "$out"
      zpty -d shell
    )zsh";
    const std::string shown = OutputOf(
        {"zsh", "-f", "-c", kList, "zsh", std::filesystem::path(script).parent_path(), line},
        folder_.Path(), home_.Path());
    return std::regex_replace(shown, std::regex("\x1b\\[[0-9;?]*[A-Za-z]|[\r\a\b]"), "");
  }

  TempDir folder_;
  TempDir scripts_;
  TempDir home_;
};

void SkipWithout(const std::string& shell) {
  if (!OnPath(shell)) {
    GTEST_SKIP() << shell << " is not installed";
  }
}

TEST(CompletionDescription, IsTheHelpsFirstClauseWithItsNumbers) {
  struct Case {
    std::string_view help;
    std::string expected;
  };
  const Case cases[] = {
      {"read with N threads ({least} to {most}); 1 reads one file", "read with N threads (2 to 9)"},
      {"first line\nsecond line", "first line"},
      {"Show this. Then exit.", "Show this"},
      {"a\ttab and a full stop.", "a tab and a full stop"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.help);
    const Option option{.help = row.help, .help_numbers = {{{"{least}", 2}, {"{most}", 9}}}};
    EXPECT_EQ(CompletionDescription(option), row.expected);
  }
  const Option summarized{.help = "a long help; more", .summary = "short words"};
  EXPECT_EQ(CompletionDescription(summarized), "short words");
}

// A menu line holds the spellings and the summary in a terminal's width: each option of the
// driver has a summary of one short phrase.
TEST(CompletionDescription, IsEveryOptionsShortSummary) {
  for (const Option& option : Options()) {
    SCOPED_TRACE(option.long_name);
    EXPECT_FALSE(option.summary.empty());
    EXPECT_LT(option.summary.size(), 50u);
    EXPECT_EQ(CompletionDescription(option), option.summary);
  }
}

TEST(ShellCompletion, TheBuiltScriptsAreTheTablesAndNameEverySpelling) {
  struct Built {
    Shell shell;
    std::string path;
    // The script's words for the spelling.
    std::string (*named)(std::string_view spelling);
  };
  const auto as_word = [](std::string_view spelling) {
    return "(^|[^-[:alnum:]])" + std::string(spelling) + "([^-[:alnum:]]|$)";
  };
  const Built scripts[] = {
      {Shell::kBash, kBashScript, as_word},
      {Shell::kZsh, kZshScript, as_word},
      {Shell::kFish, kFishScript,
       [](std::string_view spelling) -> std::string {
         if (spelling == "--") {
           return R"(-a '\\--')";
         }
         return spelling.starts_with("--") ? "-l '" + std::string(spelling.substr(2)) + "'"
                                           : "-s '" + std::string(spelling.substr(1)) + "'";
       }},
  };
  for (const Built& built : scripts) {
    SCOPED_TRACE(built.path);
    const std::string script = test::ReadAll(built.path);
    EXPECT_EQ(script, CompletionScript(built.shell, Options()));
    for (const std::string& spelling : Spellings(Options())) {
      EXPECT_TRUE(std::regex_search(script, std::regex(built.named(spelling))))
          << "no " << spelling;
    }
  }
}

TEST_F(CompletionTest, BashCompletesOptionsButNoNumberAndPathsAsOperands) {
  struct Case {
    const char* name;
    Words words;
    Words expected;
  };
  const Words paths = {"-dash.htm", "a.htm", "sub"};
  const Case cases[] = {
      {"every spelling", {"-"}, SpellingsStartingWith("-")},
      {"long options", {"--w"}, SpellingsStartingWith("--w")},
      {"options after an operand", {"sub", "--q"}, SpellingsStartingWith("--q")},
      {"the number of a short option", {"-j", ""}, {}},
      {"the number of a long option", {"--threads", ""}, {}},
      {"the number after an equals sign", {"--threads", "=", ""}, {}},
      {"the number of a bundle", {"-Hj", ""}, {}},
      {"paths after the number", {"-j", "4", ""}, paths},
      {"operands", {""}, paths},
      {"a path's beginning", {"s"}, {"sub"}},
      {"paths only after --", {"--", "-"}, {"-dash.htm"}},
      {"the file of a list", {"--files-from", ""}, paths},
      {"the file of a list, even with a dash", {"--files0-from", "=", "-"}, {"-dash.htm"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BashCompletes(kBashScript, row.words), row.expected);
  }
  EXPECT_EQ(BashCompletes(Write(Shell::kBash, kAwkward), {"--"}),
            Words({"--", "--awkward", "--count"}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "run"));
}

TEST_F(CompletionTest, FishCompletesOptionsButNoNumberAndPathsAsOperands) {
  SkipWithout("fish");
  struct Case {
    const char* line;
    Words expected;
  };
  const Words paths = {"-dash.htm", "a.htm", "sub/"};
  Words every_spelling = SpellingsStartingWith("-");
  every_spelling.push_back("-dash.htm");
  const Case cases[] = {
      {"htmltitles-cli -", Sorted(every_spelling)},
      {"htmltitles-cli sub --w", SpellingsStartingWith("--w")},
      {"htmltitles-cli -j ", {}},
      {"htmltitles-cli --threads=", {}},
      {"htmltitles-cli -Hj ", {}},
      {"htmltitles-cli -j 4 ", paths},
      {"htmltitles-cli -- -", {"-dash.htm"}},
      {"htmltitles-cli --files-from ", paths},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    Words candidates = FishOffers(kFishScript, row.line);
    for (std::string& candidate : candidates) {
      candidate.resize(std::min(candidate.find('\t'), candidate.size()));
    }
    EXPECT_EQ(Sorted(candidates), row.expected);
  }
  EXPECT_EQ(
      FishOffers(Write(Shell::kFish, kAwkward), "htmltitles-cli --"),
      Words({"--\tend the options", "--awkward\t" + kAwkwardDescription, "--count\tcount to N"}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "run"));
}

TEST_F(CompletionTest, ZshListsOptionsWithTheirHelpButNoPathsForANumber) {
  SkipWithout("zsh");
  const std::string options = ZshLists(kZshScript, "htmltitles-cli -");
  for (const Option& option : Options()) {
    EXPECT_NE(options.find("-- " + CompletionDescription(option)), std::string::npos)
        << "no " << CompletionDescription(option) << " in\n"
        << options;
  }
  for (const std::string& spelling : Spellings(Options())) {
    EXPECT_TRUE(std::regex_search(options, std::regex("(^|\\s)" + spelling + "\\s")))
        << "no " << spelling << " in\n"
        << options;
  }
  const std::string paths = ZshLists(kZshScript, "htmltitles-cli -H ");
  EXPECT_NE(paths.find("a.htm"), std::string::npos) << paths;
  EXPECT_NE(paths.find("sub/"), std::string::npos) << paths;
  const std::string list = ZshLists(kZshScript, "htmltitles-cli --files0-from ");
  EXPECT_NE(list.find("a.htm"), std::string::npos) << list;
  for (const char* line : {"htmltitles-cli -j ", "htmltitles-cli --threads="}) {
    const std::string number = ZshLists(kZshScript, line);
    EXPECT_EQ(number.find("a.htm"), std::string::npos) << number;
  }

  // What the driver refuses beside an option given is not offered after it; what it takes
  // more than once is offered again.
  struct Offer {
    std::string line;
    Words offered;
    Words not_offered;
  };
  const Offer offers[] = {
      {"htmltitles-cli --json -",
       {"--quiet", "--files-without-title"},
       {"-H", "--with-filename", "-0", "--null", "--json"}},
      {"htmltitles-cli -H -", {"-0", "--null", "--check"}, {"--json", "-H"}},
      {"htmltitles-cli -Hq -", {"--decode"}, {"--json", "--quiet"}},
      {"htmltitles-cli --check -", {"--json", "--max-length"}, {"--files-without-title"}},
      {"htmltitles-cli --files-from=a -", {"--exclude"}, {"--files0-from", "--files-from"}},
      {"htmltitles-cli --exclude a -", {"--exclude", "--json"}, {}},
  };
  for (const Offer& offer : offers) {
    SCOPED_TRACE(offer.line);
    // The list without the typed line, which the terminal shows as well.
    std::string listed = ZshLists(kZshScript, offer.line);
    for (std::size_t at; (at = listed.find(offer.line)) != std::string::npos;) {
      listed.erase(at, offer.line.size());
    }
    const auto lists = [&](const std::string& spelling) {
      return std::regex_search(listed, std::regex("(^|\\s)" + spelling + "\\s"));
    };
    for (const std::string& spelling : offer.offered) {
      EXPECT_TRUE(lists(spelling)) << "no " << spelling << " in\n" << listed;
    }
    for (const std::string& spelling : offer.not_offered) {
      EXPECT_FALSE(lists(spelling)) << spelling << " in\n" << listed;
    }
  }

  const std::string awkward_script = Write(Shell::kZsh, kAwkward);
  const std::string awkward = ZshLists(awkward_script, "htmltitles-cli -");
  EXPECT_NE(awkward.find("-- " + kAwkwardDescription), std::string::npos) << awkward;
  const std::string value = ZshLists(awkward_script, "htmltitles-cli --count ");
  EXPECT_NE(value.find("<N:M>"), std::string::npos) << value;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "run"));
}

}  // namespace
}  // namespace htmltitles::cli
