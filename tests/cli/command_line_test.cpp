// The driver's command line: at most one directory, the options alone or bundled, and "--"
// before a directory whose name begins with "-"; and the usage that lists them.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/nearest_option.h"
#include "cli/usage_text.h"
#include "core/read_ahead/thread_counts.h"

namespace htmltitles::cli {
namespace {

// Each row goes through one parse that must succeed, so help and operands are checked as they
// coexist: "site --help" sets help and still keeps "site". The rows also fix that only the first
// "--" is consumed. Given "-- --", the second becomes an operand.
TEST(ParseCommandLine, TakesThePathsHelpAndTheEndOfOptions) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    bool help;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {"nothing", {}, false, {}},
      {"one directory", {"/srv/site"}, false, {"/srv/site"}},
      {"several, in the order given", {"b", "a", "b"}, false, {"b", "a", "b"}},
      {"options between paths", {"one", "-q", "two"}, false, {"one", "two"}},
      {"bytes unchanged", {" d\xE9 \\"}, false, {" d\xE9 \\"}},
      {"empty argument", {""}, false, {""}},
      {"empty first path", {"", "two"}, false, {"", "two"}},
      {"long help", {"--help"}, true, {}},
      {"short help", {"-h"}, true, {}},
      {"help with a directory", {"site", "--help"}, true, {"site"}},
      {"end of options alone", {"--"}, false, {}},
      {"dash name after end of options", {"--", "-dir"}, false, {"-dir"}},
      {"help after end of options is a path", {"--", "--help"}, false, {"--help"}},
      {"second end of options is a path", {"--", "--"}, false, {"--"}},
      {"end of options after the directory", {"site", "--"}, false, {"site"}},
      {"lone dash is a path", {"-"}, false, {"-"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const CommandLine line = ParseCommandLine(row.arguments);
    // Checked first because an error would explain mismatches below it. EXPECT rather than ASSERT
    // lets the remaining checks and rows still run.
    EXPECT_EQ(line.error, std::nullopt);
    EXPECT_EQ(line.help, row.help);
    EXPECT_EQ(line.operands, row.operands);
  }
}

TEST(ParseCommandLine, RejectsUnknownOptions) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    std::string named;  // what the message has to quote
  };
  // The rows cover three kinds of refusal: names that are not options, values missing, out of
  // range or unwanted, and options or operands that exclude one another. Messages about a clash
  // use the long name even when the short one was typed: "-0q --json" is answered with '--null'.
  const Case cases[] = {
      {"unknown short option", {"-x"}, "'-x'"},
      {"unknown long option", {"--verbose"}, "'--verbose'"},
      {"options are not combined", {"-hx"}, "'-hx'"},
      {"option after the directory", {"site", "-x"}, "'-x'"},
      {"unknown option after help", {"--help", "-x"}, "'-x'"},
      {"unknown option in a bundle", {"-Hqz"}, "'-z' in '-Hqz'"},
      // -j takes the rest of its argument as its value.
      {"long option with one dash",
       {"-json"},
       "'-j' takes a number of threads from 1 to 256, not 'son'"},
      {"no thread count", {"-j"}, "'-j' needs a number of threads"},
      {"no thread count, long", {"site", "--threads"}, "'--threads' needs a number of threads"},
      {"zero threads", {"-j", "0"}, "not '0'"},
      {"too many threads", {"--threads=257"}, "not '257'"},
      {"negative threads", {"-j-1"}, "not '-1'"},
      {"threads not a number", {"--threads", "four"}, "not 'four'"},
      {"threads with a suffix", {"-j4x"}, "not '4x'"},
      {"empty thread count", {"--threads="}, "not ''"},
      {"value for an option that takes none", {"--quiet=yes"}, "'--quiet' takes no value"},
      {"empty value", {"--json="}, "'--json' takes no value"},
      {"JSON with file names", {"--json", "-H"}, "'--with-filename'"},
      {"JSON with NUL ends, bundled", {"-0q", "--json"}, "'--null'"},
      {"no list", {"--files-from"}, "'--files-from' needs the file that lists the paths"},
      {"two kinds of list", {"--files-from=a", "--files0-from", "b"}, "do not combine"},
      {"a list and an operand", {"site", "--files0-from=-"}, "extra operand 'site'"},
      {"a list and an operand after --", {"--files-from", "a", "--", "b"}, "extra operand 'b'"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const CommandLine line = ParseCommandLine(row.arguments);
    // The next check dereferences the error, so an empty one has to stop here. ASSERT leaves the
    // whole test, so rows after a failing one are not run.
    ASSERT_TRUE(line.error.has_value());
    // Only a fragment is looked for, so the rest of a message can be reworded without touching the
    // rows. The quotes inside the fragment matter: '-x' with its quotes does not match a message
    // that quotes '-hx'.
    EXPECT_NE(line.error->find(row.named), std::string::npos) << *line.error;
  }
}

// A long name a typo or two from an option's gets that option named in the message; the
// parsing itself takes no name but the option's own, and no prefix of it.
TEST(ParseCommandLine, NamesTheNearestLongOptionOfAMistypedOne) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    std::string error;
  };
  // Together the rows bound how far a suggestion reaches. "rcursve" is two edits from "recursive"
  // and gets one, "rcrsve" is three and gets none. Short names allow less: "srt" is one edit from
  // "sort" and is matched, "js" is two from "json" and is not. "files1-from" is one deletion from
  // "files-from" and one replacement from "files0-from", so the order of the table decides.
  const Case cases[] = {
      {"a letter left out", {"--jsn"}, "unknown option '--jsn'; did you mean '--json'?"},
      {"two letters swapped, with a value",
       {"--max-lenght=70"},
       "unknown option '--max-lenght'; did you mean '--max-length'?"},
      {"swapped in a short name", {"--hepl"}, "unknown option '--hepl'; did you mean '--help'?"},
      {"the letter case", {"--Quiet"}, "unknown option '--Quiet'; did you mean '--quiet'?"},
      {"two edits", {"--rcursve"}, "unknown option '--rcursve'; did you mean '--recursive'?"},
      {"three edits", {"--rcrsve"}, "unknown option '--rcrsve'"},
      {"a prefix one letter short",
       {"--thread", "4"},
       "unknown option '--thread'; did you mean '--threads'?"},
      {"as near to two: the table's first",
       {"--files1-from=list"},
       "unknown option '--files1-from'; did you mean '--files-from'?"},
      {"far from every option", {"--verbose"}, "unknown option '--verbose'"},
      {"a longer prefix", {"--rec"}, "unknown option '--rec'"},
      {"two edits of a short name", {"--js"}, "unknown option '--js'"},
      {"one edit of a name of three", {"--srt"}, "unknown option '--srt'; did you mean '--sort'?"},
      {"the short option's letter", {"--H"}, "unknown option '--H'"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The whole message is compared, so a row without a suggestion also proves that nothing is
    // appended. An empty optional equals no string, so a parse that succeeds fails the row too.
    EXPECT_EQ(ParseCommandLine(row.arguments).error, row.error);
  }
}

TEST(EditDistance, CountsInsertionsDeletionsReplacementsAndSwaps) {
  struct Case {
    std::string_view from;
    std::string_view to;
    std::size_t distance;
  };
  // "lenght" to "length" costs 1 because swapping neighbours is a single edit. "ca" to "abc" costs
  // 3, not 2: letters that have been swapped may not be edited again, so the route ca, ac, abc
  // does not count. An unrestricted distance would give 2 and fail this row.
  const Case cases[] = {
      {"", "", 0},         {"", "abc", 3},           {"abc", "", 3},
      {"json", "json", 0}, {"jsn", "json", 1},       {"lenght", "length", 1},
      {"ab", "ba", 1},     {"kitten", "sitting", 3}, {"ca", "abc", 3},
  };
  for (const Case& row : cases) {
    // The views are turned into strings first because a string_view cannot be joined to a literal
    // with "+".
    SCOPED_TRACE(std::string(row.from) + " to " + std::string(row.to));
    EXPECT_EQ(EditDistance(row.from, row.to), row.distance);
    // The distance has to be the same both ways, so each row also tests its reverse, where
    // insertions become deletions.
    EXPECT_EQ(EditDistance(row.to, row.from), row.distance);
  }
}

// The options that the table says do not combine are those that the parsing refuses
// together, whichever comes first, and no others.
TEST(ParseCommandLine, RefusesTogetherWhatTheTableSaysDoesNotCombine) {
  // Builds the shortest valid use of an option, with any value as a separate argument. A numeric
  // option gets the least number of its range, so that the value itself gives no cause for an
  // error.
  const auto arguments_of = [](const Option& option) {
    std::vector<std::string> arguments = {"--" + std::string(option.long_name)};
    if (option.TakesNumber()) {
      arguments.push_back(std::to_string(option.range.least));
    } else if (option.TakesValue()) {
      arguments.emplace_back("a");
    }
    return arguments;
  };
  // Looks the pair up in one direction only, in the first option's own list. The list holds long
  // names without their dashes, as the table does.
  const auto refuses = [](const Option& option, const Option& other) {
    return std::find(option.refused_with.begin(), option.refused_with.end(), other.long_name) !=
           option.refused_with.end();
  };
  for (const Option& first : Options()) {
    for (const Option& second : Options()) {
      // An option is recognised as itself by address, so this relies on both loops walking the
      // same objects. Options that end the options are left out because a word after one is read
      // as an operand, not as an option.
      if (&first == &second || first.EndsOptions() || second.EndsOptions()) {
        continue;
      }
      // The words of both options are gathered completely before any pointer into them is taken.
      // Growing the vector later could move the strings and leave the pointers dangling.
      std::vector<std::string> words = arguments_of(first);
      const std::vector<std::string> more = arguments_of(second);
      words.insert(words.end(), more.begin(), more.end());
      SCOPED_TRACE(words.front() + " " + more.front());
      std::vector<const char*> arguments;
      for (const std::string& word : words) {
        // These pointers are borrowed from words, which must stay unchanged and alive until the
        // parse below is done.
        arguments.push_back(word.c_str());
      }
      const CommandLine line = ParseCommandLine(arguments);
      // A pair may fail for another reason, such as an option that needs a third one beside it.
      // Only this wording counts as a refusal of the combination, so a change to the message has
      // to be made here too.
      const bool refused = line.error && line.error->find("do not combine") != std::string::npos;
      // The loops visit every ordered pair, so A before B and B before A are each parsed and
      // compared with the table.
      EXPECT_EQ(refused, refuses(first, second)) << line.error.value_or("no error");
      // The table must list a refusal under both options. An entry added to only one of them fails
      // here, whatever the parsing does.
      EXPECT_EQ(refuses(first, second), refuses(second, first));
    }
  }
}

// The file of a list is taken as its bytes, after "=" or as the next argument, even where
// it looks like an option; the last one counts.
TEST(ParseCommandLine, TakesTheFileOfAList) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    std::optional<std::string> files_from;
    std::optional<std::string> files0_from;
  };
  // An empty name differs from no list at all: "--files-from=" yields an optional that holds "",
  // while an option not given stays nullopt. In "--files0-from --json" the second word is used up
  // as the file name and does not switch on JSON.
  const Case cases[] = {
      {"lines, next argument", {"--files-from", "list"}, "list", std::nullopt},
      {"lines, after =", {"--files-from=d\xE9 "}, "d\xE9 ", std::nullopt},
      {"NUL records, standard input", {"--files0-from", "-"}, std::nullopt, "-"},
      {"a name like an option", {"--files0-from", "--json"}, std::nullopt, "--json"},
      {"an empty name", {"--files-from="}, "", std::nullopt},
      {"the last one counts", {"--files-from=a", "-q", "--files-from=b"}, "b", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const CommandLine line = ParseCommandLine(row.arguments);
    EXPECT_EQ(line.error, std::nullopt);
    EXPECT_EQ(line.files_from, row.files_from);
    EXPECT_EQ(line.files0_from, row.files0_from);
    // Shows that a file name given as the next argument is consumed and not kept as an operand as
    // well.
    EXPECT_TRUE(line.operands.empty());
  }
}

TEST(ParseCommandLine, TakesOutputOptionsAloneBundledAndAnywhere) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    OutputFormat format;
    bool quiet;
    bool version;
  };
  // A format of {} stands for the defaults, and a row names only the fields it expects to change.
  // Designated fields must follow the order in which OutputFormat declares them, or the rows do
  // not compile.
  const Case cases[] = {
      {"none", {"site"}, {}, false, false},
      {"file names", {"-H", "site"}, {.with_file_name = true}, false, false},
      {"long file names", {"--with-filename"}, {.with_file_name = true}, false, false},
      {"NUL ends", {"-0"}, {.null_terminated = true}, false, false},
      {"long NUL ends", {"--null"}, {.null_terminated = true}, false, false},
      {"JSON", {"--json"}, {.json = true}, false, false},
      {"quiet", {"-q"}, {}, true, false},
      {"long quiet", {"--quiet"}, {}, true, false},
      {"bundled", {"-H0q"}, {.with_file_name = true, .null_terminated = true}, true, false},
      {"after the directory",
       {"site", "-0", "-H"},
       {.with_file_name = true, .null_terminated = true},
       false,
       false},
      {"JSON quietly", {"-q", "--json"}, {.json = true}, true, false},
      {"given twice", {"-H", "-H"}, {.with_file_name = true}, false, false},
      {"version", {"--version"}, {}, false, true},
      // What --help and --version ask for comes first; the combination is not looked at.
      {"version with JSON and NUL ends",
       {"--json", "-0", "--version"},
       {.null_terminated = true, .json = true},
       false,
       true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const CommandLine line = ParseCommandLine(row.arguments);
    EXPECT_EQ(line.error, std::nullopt);
    // The format is compared field by field, so a failure says which one is wrong. A field added
    // to OutputFormat goes unchecked until it gets a line here.
    EXPECT_EQ(line.format.with_file_name, row.format.with_file_name);
    EXPECT_EQ(line.format.null_terminated, row.format.null_terminated);
    EXPECT_EQ(line.format.json, row.format.json);
    EXPECT_EQ(line.quiet, row.quiet);
    EXPECT_EQ(line.version, row.version);
  }
}

TEST(ParseCommandLine, TakesTheThreadCountInEachSpelling) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    unsigned threads;
    std::string directory;
  };
  // An absent count reads as 0, which cannot be confused with a given one, since "-j 0" is
  // refused. Within a bundle, whatever follows j is its value: "-Hj4" gives 4 threads. With j
  // last, as in "-qj 2 site", the next argument is taken, leaving only "site" as an operand.
  const Case cases[] = {
      {"default", {"site"}, 0, "site"},
      {"separate value", {"-j", "3", "site"}, 3, "site"},
      {"attached value", {"-j8", "site"}, 8, "site"},
      {"long, separate value", {"--threads", "1", "site"}, 1, "site"},
      {"long, with equals", {"site", "--threads=256"}, 256, "site"},
      {"at the end of a bundle", {"-qj", "2", "site"}, 2, "site"},
      {"inside a bundle, attached", {"-Hj4"}, 4, ""},
      // The value is taken even when it looks like an option or a directory.
      {"value after the directory", {"site", "-j", "2"}, 2, "site"},
      {"the last one counts", {"-j2", "-j5"}, 5, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const CommandLine line = ParseCommandLine(row.arguments);
    EXPECT_EQ(line.error, std::nullopt);
    EXPECT_EQ(line.threads, row.threads);
    // An empty directory in a row means that no operand is expected, not an operand that is an
    // empty string.
    EXPECT_EQ(line.operands, row.directory.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{row.directory});
  }
}

// Each spelling the usage shows at the start of an option's line is taken; one shown with a
// value takes the numbers of the range the usage states and no others.
TEST(Usage, ListsTheOptionsAsTheParsingTakesThem) {
  // Deeper lines go on with the help of the line before.
  const std::regex option_line(" {2,6}(-[^ ,]*)(, (--[^ ]+))?( ([A-Z]+))?  .*");
  // Captures the two ends of a range, so "(1 to 256)" gives 1 and 256.
  const std::regex range("\\(([0-9]+) to ([0-9]+)\\)");
  std::istringstream lines(kUsage);
  std::vector<std::string> spellings;
  for (std::string line; std::getline(lines, line);) {
    std::smatch option;
    // The whole line must fit the pattern, with two spaces before the help text, so headings and
    // prose are passed over. The match refers into line, which therefore must not change while
    // option is in use.
    if (!std::regex_match(line, option, option_line)) {
      continue;
    }
    // Group 1 is the first spelling, short or long, and group 3 the long one after a comma. An
    // option with only a long form fills group 1 and leaves group 3 as an empty string, which is
    // skipped.
    for (const std::string& spelling : {option[1].str(), option[3].str()}) {
      if (spelling.empty()) {
        continue;
      }
      SCOPED_TRACE(spelling);
      spellings.push_back(spelling);
      // Group 5 is the capitalised word for a value. Without one the spelling has to parse
      // entirely on its own.
      if (!option[5].matched) {
        EXPECT_EQ(ParseCommandLine(std::vector{spelling.c_str()}).error, std::nullopt);
        continue;
      }
      if (option[5] == "FILE") {
        const CommandLine taken = ParseCommandLine(std::vector{spelling.c_str(), "list"});
        EXPECT_EQ(taken.error, std::nullopt);
        // Whichever of the two lists the option sets supplies the name, so the same check serves
        // both. If neither is set the result is "" and the check fails.
        EXPECT_EQ(taken.files_from.value_or(taken.files0_from.value_or("")), "list");
        continue;
      }
      if (option[5] == "GLOB") {
        // Each one given is kept, in order, "=" or not.
        const std::string attached = spelling + "=b*";
        const CommandLine taken =
            ParseCommandLine(std::vector{spelling.c_str(), "a", attached.c_str()});
        EXPECT_EQ(taken.error, std::nullopt);
        EXPECT_EQ(taken.exclude, (std::vector<std::string>{"a", "b*"}));
        continue;
      }
      std::smatch limits;
      // Any value word other than the two above is treated as a number, and its range must stand
      // on the option's first line. A range wrapped onto a deeper line is not found and ends the
      // test.
      ASSERT_TRUE(std::regex_search(line, limits, range)) << line;
      const unsigned least = std::stoul(limits[1]);
      const unsigned most = std::stoul(limits[2]);
      for (const unsigned number : {least, most}) {
        const std::string value = std::to_string(number);
        // The limits of a check are given with it.
        const CommandLine taken =
            ParseCommandLine(std::vector{"--check", spelling.c_str(), value.c_str()});
        EXPECT_EQ(taken.error, std::nullopt);
        // Just one of the three numbers is set and the others have to stay 0, so the sum equals
        // the value without the test knowing which option it is on. A new numeric option with a
        // field of its own has to be added to the sum.
        EXPECT_EQ(taken.threads + taken.max_length + taken.min_length, number);
      }
      // For "(1 to 256)" this tries 0 and 257. A least of 0 would wrap round to the largest
      // unsigned value, which is still beyond the range.
      for (const unsigned number : {least - 1, most + 1}) {
        const std::string value = std::to_string(number);
        // The check option is passed here too, so that the number is the only thing left to
        // refuse.
        EXPECT_NE(ParseCommandLine(std::vector{"--check", spelling.c_str(), value.c_str()}).error,
                  std::nullopt)
            << value;
      }
    }
  }
  // Both spellings of one option with a value and of one switch, a long form alone, "--".
  for (const char* expected : {"-j", "--threads", "-H", "--with-filename", "--json", "--"}) {
    // Guards against a pattern that no longer fits the usage: with no line matched, the loop above
    // would check nothing and pass.
    EXPECT_NE(std::find(spellings.begin(), spellings.end(), expected), spellings.end()) << expected;
  }
}

TEST(Usage, StatesTheProgramsThreadLimitsWithinItsWidth) {
  // Holds the usage as one running text, so that a phrase is found even where the usage breaks it
  // across lines.
  std::string joined;
  std::istringstream lines(kUsage);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), kUsageWidth) << line;
    // Drops the indentation and skips blank lines. The single space added after each line then
    // stands for the break: a line ending in "at most 4," followed by an indented "start" reads
    // "at most 4, start".
    if (const std::size_t text = line.find_first_not_of(' '); text != std::string::npos) {
      joined += line.substr(text) + ' ';
    }
  }
  // The expected phrases are built from the program's own constants, so changing a limit without
  // the usage following it fails here. The words around each number tie it to its sentence, since
  // a bare number could match elsewhere.
  for (const std::string& stated :
       {"(1 to " + std::to_string(kMostReadThreads) + ")",
        "at most " + std::to_string(kDefaultFirstReadThreads) + ", start",
        "up to " + std::to_string(kDefaultMostReadThreads) + ","}) {
    EXPECT_NE(joined.find(stated), std::string::npos) << stated << " in " << joined;
  }
  // Looks for a name in lower-case letters and spaces still between braces, which would mean that
  // a number was never put in its place.
  EXPECT_FALSE(std::regex_search(kUsage, std::regex("\\{[a-z ]+\\}"))) << "a name left unfilled";
}

}  // namespace
}  // namespace htmltitles::cli
