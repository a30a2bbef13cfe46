// htmltitles-cli end to end: the built driver runs over real directories with its
// standard output and error in files (or a pipe whose reader is gone), and the test
// compares the bytes it wrote and its exit status (support/run_cli.h). The time line that
// ends a run's standard error cannot be known to the digit; it is matched by its shape.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/usage_text.h"
#include "tests/support/compiled_locales.h"
#include "tests/support/driver_seams.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace htmltitles::cli {
namespace {

using test::CompiledLocales;
using test::IsFollowedByTheTime;
using test::IsTimeLine;
using test::LinesInDirectoryOrder;
using test::ListingFailure;
using test::OpenFailure;
using test::Outcome;
using test::RequireLocale;
using test::RunCli;
using test::RunCliIntoClosedPipe;
using test::RunCliWithOutput;
using test::TempDir;

// Titles come out trimmed of the blanks around them and with ASCII letters in lower case, while
// bytes above 0x7F pass unchanged: "M\xDCNCHEN" gives "m\xDCnchen". The order in which a directory
// lists its entries is up to the file system, so the expected text is put together from the map
// for this directory and not written out in a fixed order.
TEST(Cli, PrintsEachTitleAsItsBytesInDirectoryOrder) {
  const TempDir site;
  site.Write("upper.htm", "<HTML><HEAD><TITLE>  Welcome HOME  </TITLE></HEAD>\r\n");
  site.Write("latin1.html", "<title>Caf\xC9 M\xDCNCHEN \xFF</title>\n");
  // The literal is split after \x9F because a hexadecimal escape takes in every hex digit that
  // follows, and the "e" of the title would be read as one.
  site.Write("utf8.htm",
             "<title>Gr\xC3\xBC\xC3\x9F"
             "e</title>\n");
  // A title of blanks alone is still a title and gives an empty line. The upper-case extension
  // also shows that a page is recognised in either letter case.
  site.Write("empty.HTM", "<title>   </title>\n");
  site.Write("untitled.htm", "<h1>Nothing</h1>\n");
  // A name with ".htm" in its middle is listed too, while notes.txt is not, although it holds a
  // title.
  site.Write("tab.htm.bak", "<title>\tBackup\t</title>\n");
  site.Write("notes.txt", "<title>Not listed</title>\n");
  // The map has no entry for untitled.htm and notes.txt. The output is compared whole, so a line
  // for either of them, even an empty one, would fail the test.
  const std::map<std::string, std::string> lines = {
      {"upper.htm", "welcome home\n"},
      {"latin1.html", "caf\xC9 m\xDCnchen \xFF\n"},
      {"utf8.htm",
       "gr\xC3\xBC\xC3\x9F"
       "e\n"},
      {"empty.HTM", "\n"},
      {"tab.htm.bak", "backup\n"},
  };

  const Outcome outcome = RunCli({site.Path()});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, LinesInDirectoryOrder(site.Path(), lines));
  EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
}

// With --decode the letter case is kept, in contrast to the plain run, character references are
// resolved and the output is UTF-8 whatever the page's charset.
TEST(Cli, DecodeGivesEachTitleAsABrowserShowsIt) {
  const TempDir site;
  // Three rules meet in this title: "&amp;" becomes "&", the line break and the two blanks after
  // it shrink to one blank, and &#8212; is U+2014, which is E2 80 94 in UTF-8.
  site.Write("a.htm", "<html><head><title lang=\"en\">Tom &amp; Jerry\n  &#8212; Part 2</title>");
  // The page declares ISO-8859-1, so its single byte E9 must come out as the two bytes C3 A9.
  site.Write("latin.htm", "<meta charset=iso-8859-1><title>Caf\xE9</title>");
  site.Write("untitled.htm", "<p>none</p>");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::map<std::string, std::string> lines;
  };
  const Case cases[] = {
      {"titles",
       {"--decode"},
       {{"a.htm", "Tom & Jerry \xE2\x80\x94 Part 2\n"}, {"latin.htm", "Caf\xC3\xA9\n"}}},
      {"JSON: valid UTF-8, so no title bytes",
       {"--decode", "--json"},
       {{"a.htm",
         "{\"name\": \"a.htm\", \"path\": \"a.htm\", "
         "\"title\": \"Tom & Jerry \xE2\x80\x94 Part 2\"}\n"},
        {"latin.htm",
         "{\"name\": \"latin.htm\", \"path\": \"latin.htm\", "
         "\"title\": \"Caf\xC3\xA9\"}\n"}}},
      {"the untitled pages",
       {"--decode", "--files-without-title"},
       {{"untitled.htm", "untitled.htm\n"}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Running inside the site without a path keeps the temporary directory's name out of the
    // "path" members, so the rows can spell them out.
    const Outcome outcome = RunCli(row.options, {.cwd = site.Path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, LinesInDirectoryOrder(site.Path(), row.lines));
  }
  // --sort fixes the order, which lets the expected text be a plain literal here. The untitled
  // page leaves no line behind, not even its name under -H.
  const Outcome tree = RunCli({"--decode", "-q", "-r", "--sort", "-H"}, {.cwd = site.Path()});
  EXPECT_EQ(tree.out, "a.htm\tTom & Jerry \xE2\x80\x94 Part 2\nlatin.htm\tCaf\xC3\xA9\n");
  const Outcome file = RunCli({"--decode", "-q", "latin.htm"}, {.cwd = site.Path()});
  EXPECT_EQ(file.out, "Caf\xC3\xA9\n") << "a file given by its path";
}

// Each row's directory holds a single page, so the output "a" proves that exactly this directory
// was found: no byte of its name was trimmed, converted or taken for an option.
TEST(Cli, DirectoryArgumentIsTakenAsItsBytes) {
  struct Case {
    const char* name;
    const char* directory;  // made inside the test's directory, which is the driver's cwd
    std::vector<std::string> arguments;
  };
  // "--" ends the options, without which "-dir" would be parsed as a bundle of them. The high byte
  // E9 is not valid UTF-8 and the blank ends the name, so a driver that decoded or trimmed its
  // argument would look for another directory.
  const Case cases[] = {
      {"plain relative", "site", {"site"}},
      {"trailing slash", "site", {"site/"}},
      {"high bytes and a trailing blank", "d\xE9 ", {"d\xE9 "}},
      {"name with a dash after --", "-dir", {"--", "-dir"}},
      {"a directory named \"-\", which alone stands for standard input", "-", {"./-"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh directory for each row keeps the rows' directories apart; the one made here is the
    // only entry of the driver's working directory.
    const TempDir cwd;
    std::filesystem::create_directory(cwd / row.directory);
    cwd.Write(std::string(row.directory) + "/a.htm", "<title>A</title>");

    const Outcome outcome = RunCli(row.arguments, {.cwd = cwd.Path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "a\n");
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
  }
}

// A failed listing gives status 1 and a message naming the argument as it was typed, trailing
// slash included. The time line still follows, unlike after a file that cannot be opened.
TEST(Cli, DirectoryThatCannotBeListedExitsWithOne) {
  const TempDir dir;
  // The slash added to this file's path below asks for a directory, so opening it fails with
  // ENOTDIR. Without the slash the same path would be read as a page.
  const std::string file = dir.Write("plain.htm", "<title>a file, not a directory</title>");
  const std::string missing = dir / "missing";
  struct Case {
    std::string argument;
    int error;  // why the directory cannot be opened
  };
  // A regular file is no directory to list: it is read as the one entry of its run.
  const Case cases[] = {{missing, ENOENT}, {missing + "/", ENOENT}, {file + "/", ENOTDIR}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.argument);
    const Outcome outcome = RunCli({row.argument});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ListingFailure(row.argument, row.error)));
  }
}

TEST(Cli, WithoutADirectoryTheCurrentOneIsRead) {
  const TempDir cwd;
  cwd.Write("here.htm", "<title>Here</title>");
  const Outcome outcome = RunCli({}, {.cwd = cwd.Path()});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "here\n");
  EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));

  // The empty text, as in the window's box, is the root directory.
  const Outcome empty = RunCli({"-q", ""}, {.cwd = cwd.Path()});
  // What the root directory holds differs between machines, so the run with the empty argument is
  // compared with a run on "/" and not with fixed text. Both use -q, since their time lines could
  // differ.
  const Outcome root = RunCli({"-q", "/"}, {.cwd = cwd.Path()});
  EXPECT_EQ(empty.status, root.status);
  EXPECT_EQ(empty.out, root.out);
  EXPECT_EQ(empty.err, root.err);
}

TEST(Cli, OutputFormats) {
  using namespace std::string_literals;
  // The same four pages go through every format. The untitled one is missing from each row's map
  // because no format prints anything for it.
  const TempDir site;
  site.Write("a.htm", "<title>Alpha</title>");
  site.Write("empty.htm", "<title></title>");
  site.Write("untitled.htm", "<p>none</p>");
  // The quotes, the tab and the backslash need escapes in JSON but go out as they are in the other
  // formats. The tab in the title also stays beside the tab that -H puts after the name.
  site.Write("q\"uote.htm", "<title>Say \"Hi\"\tthere\\</title>");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::map<std::string, std::string> lines;
  };
  // The suffix s builds a string from the whole literal, so "alpha\0"s has six characters. A
  // conversion from a plain literal would stop at the NUL and lose the very byte that these rows
  // check. The row "-0H" also shows that short options can be bundled.
  const Case cases[] = {
      {"titles alone",
       {},
       {{"a.htm", "alpha\n"}, {"empty.htm", "\n"}, {"q\"uote.htm", "say \"hi\"\tthere\\\n"}}},
      {"with file names",
       {"-H"},
       {{"a.htm", "a.htm\talpha\n"},
        {"empty.htm", "empty.htm\t\n"},
        {"q\"uote.htm", "q\"uote.htm\tsay \"hi\"\tthere\\\n"}}},
      {"NUL ends",
       {"--null"},
       {{"a.htm", "alpha\0"s}, {"empty.htm", "\0"s}, {"q\"uote.htm", "say \"hi\"\tthere\\\0"s}}},
      {"file names and NUL ends, bundled",
       {"-0H"},
       {{"a.htm", "a.htm\talpha\0"s},
        {"empty.htm", "empty.htm\t\0"s},
        {"q\"uote.htm", "q\"uote.htm\tsay \"hi\"\tthere\\\0"s}}},
      {"JSON",
       {"--json"},
       {{"a.htm", "{\"name\": \"a.htm\", \"path\": \"a.htm\", \"title\": \"alpha\"}\n"},
        {"empty.htm", "{\"name\": \"empty.htm\", \"path\": \"empty.htm\", \"title\": \"\"}\n"},
        {"q\"uote.htm",
         "{\"name\": \"q\\\"uote.htm\", \"path\": \"q\\\"uote.htm\", "
         "\"title\": \"say \\\"hi\\\"\\tthere\\\\\"}\n"}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Run in the site without a path, so that each path is the bare name.
    const Outcome outcome = RunCli(row.options, {.cwd = site.Path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, LinesInDirectoryOrder(site.Path(), row.lines));
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
  }
}

// Bytes that are not UTF-8 reach JSON as U+FFFD, and exactly as hexadecimal digits beside.
// Run without a path, so that the path is the name.
TEST(Cli, JsonKeepsTheBytesOfWhatIsNotUtf8) {
  struct Case {
    const char* name;
    std::string file_name;
    std::string content;
    std::string line;
  };
  // A "_bytes" member stands beside a text only if that text is not valid UTF-8. The digits are
  // those of the text as printed: "Caf\xE9" is first put in lower case, then given as 63 61 66 e9.
  // In the last row C3 opens a two-byte sequence that never ends, so it becomes one U+FFFD, and
  // its digits end in c3.
  const Case cases[] = {
      {"UTF-8 name and title", "caf\xC3\xA9.htm", "<title>Gr\xC3\xBC\xC3\x9F</title>",
       "{\"name\": \"caf\xC3\xA9.htm\", \"path\": \"caf\xC3\xA9.htm\", "
       "\"title\": \"gr\xC3\xBC\xC3\x9F\"}\n"},
      {"Latin-1 title", "a.htm", "<title>Caf\xE9</title>",
       "{\"name\": \"a.htm\", \"path\": \"a.htm\", \"title\": \"caf\xEF\xBF\xBD\", "
       "\"title_bytes\": "
       "\"636166e9\"}\n"},
      {"Latin-1 name", "\xE9t\xE9.htm", "<title>Summer</title>",
       "{\"name\": \"\xEF\xBF\xBDt\xEF\xBF\xBD.htm\", \"name_bytes\": \"e974e92e68746d\", "
       "\"path\": \"\xEF\xBF\xBDt\xEF\xBF\xBD.htm\", \"path_bytes\": \"e974e92e68746d\", "
       "\"title\": \"summer\"}\n"},
      {"name with a line break and a control byte", "a\nb\x01.htm", "<title>X</title>",
       "{\"name\": \"a\\nb\\u0001.htm\", \"path\": \"a\\nb\\u0001.htm\", \"title\": \"x\"}\n"},
      {"truncated sequence at the end", "t.htm", "<title>End\xC3</title>",
       "{\"name\": \"t.htm\", \"path\": \"t.htm\", \"title\": \"end\xEF\xBF\xBD\", "
       "\"title_bytes\": "
       "\"656e64c3\"}\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each page gets a directory to itself, so the whole output is the row's one line and the
    // listing order plays no part.
    const TempDir site;
    site.Write(row.file_name, row.content);
    const Outcome outcome = RunCli({"--json", "--quiet"}, {.cwd = site.Path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, row.line);
    EXPECT_EQ(outcome.err, "");
  }
}

// Each path is a run of its own, in the order given; one time line ends them all.
// Each row's arguments, run in cwd, end normally with exactly the row's output, then the
// time line.
template <typename Rows>
void ExpectEachPrints(const Rows& rows, const std::string& cwd) {
  // The row type is a template parameter because each test declares its own local struct; it needs
  // only the members arguments and out. The checks are EXPECT and not ASSERT, so one failing row
  // does not hide those after it.
  for (const auto& row : rows) {
    // These rows carry no name of their own, so the printed arguments tell which one failed.
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const Outcome outcome = RunCli(row.arguments, {.cwd = cwd});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
  }
}

// "two" is given twice and must be printed twice: paths are not merged or sorted. notes.txt would
// be passed over in a listing but is read here because it is named outright.
TEST(Cli, EachPathIsReadInTurnUnderOneTimeLine) {
  const TempDir cwd;
  std::filesystem::create_directory(cwd / "one");
  std::filesystem::create_directory(cwd / "two");
  cwd.Write("one/a.htm", "<title>One A</title>");
  cwd.Write("one/b.htm", "<title>One B</title>");
  cwd.Write("two/a.htm", "<title>Two A</title>");
  cwd.Write("notes.txt", "<title>Notes</title>");
  // Only "one" holds two pages, so only its part of the output depends on the listing order.
  const std::string one = LinesInDirectoryOrder(
      cwd / "one", {{"a.htm", "one/a.htm\tone a\n"}, {"b.htm", "one/b.htm\tone b\n"}});

  // The text before the time line must be empty, so a second time line between the paths would
  // fail the check below.
  const Outcome outcome = RunCli({"-H", "two", "notes.txt", "one", "two"}, {.cwd = cwd.Path()});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "two/a.htm\ttwo a\nnotes.txt\tnotes\n" + one + "two/a.htm\ttwo a\n");
  EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
}

// A path that is no directory, after links, is read as one entry whatever its name.
TEST(Cli, FileGivenByItsPathIsReadAsOneEntry) {
  const TempDir cwd;
  std::filesystem::create_directory(cwd / "site");
  cwd.Write("site/a.htm", "<title>A</title>");
  cwd.Write("site/page.txt", "<title>Page</title>");
  cwd.Write("empty.htm", "<title></title>");
  cwd.Write("untitled.htm", "<p>none</p>");
  // The target is relative to the directory that holds the link, which is cwd. The record shows
  // the link's own name and not that of the file it leads to.
  std::filesystem::create_symlink("site/page.txt", cwd / "link");
  std::filesystem::create_directory_symlink("site", cwd / "dirlink");
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  // The link to a directory is listed like a directory, so page.txt stays out of it, though the
  // same file is read when its path is given. An untitled file prints nothing in any format and
  // still ends with status 0.
  const Case cases[] = {
      {{"site/page.txt"}, "page\n"},
      {{"-H", "site/page.txt"}, "site/page.txt\tpage\n"},
      {{"--json", "site/page.txt"},
       "{\"name\": \"page.txt\", \"path\": \"site/page.txt\", \"title\": \"page\"}\n"},
      {{"-H", "link"}, "link\tpage\n"},
      {{"-H", "dirlink"}, "dirlink/a.htm\ta\n"},
      {{"-H", "empty.htm"}, "empty.htm\t\n"},
      {{"untitled.htm"}, ""},
      {{"-H", "untitled.htm"}, ""},
      {{"--json", "untitled.htm"}, ""},
  };
  ExpectEachPrints(cases, cwd.Path());
}

// The path is the directory as typed, "/" unless it ends in one, and the name; without a
// directory the name alone.
TEST(Cli, PathIsTheDirectoryAsGivenJoinedWithTheName) {
  const TempDir cwd;
  // The runs without a directory list cwd itself. There top.htm is the only page, and the two
  // subdirectories are passed over, as their names are not those of pages.
  cwd.Write("top.htm", "<title>Top</title>");
  std::filesystem::create_directory(cwd / "site");
  cwd.Write("site/a.htm", "<title>A</title>");
  std::filesystem::create_directory(cwd / "d\xE9");
  cwd.Write("d\xE9/a.htm", "<title>A</title>");
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  // "./site//" already ends in a slash, so nothing is added and both slashes stay. In the last row
  // only the path gets a "_bytes" member: 64 e9 2f 61 2e 68 74 6d is "d\xE9/a.htm", while the name
  // "a.htm" is valid UTF-8 by itself.
  const Case cases[] = {
      {{"-H"}, "top.htm\ttop\n"},
      {{"-H", "site"}, "site/a.htm\ta\n"},
      {{"-H", "site/"}, "site/a.htm\ta\n"},
      {{"-H", "./site//"}, "./site//a.htm\ta\n"},
      {{"-H", cwd / "site"}, cwd / "site/a.htm\ta\n"},
      {{"--json"}, "{\"name\": \"top.htm\", \"path\": \"top.htm\", \"title\": \"top\"}\n"},
      {{"--json", "site/"}, "{\"name\": \"a.htm\", \"path\": \"site/a.htm\", \"title\": \"a\"}\n"},
      {{"--json", "d\xE9"},
       "{\"name\": \"a.htm\", \"path\": \"d\xEF\xBF\xBD/a.htm\", \"path_bytes\": "
       "\"64e92f612e68746d\", \"title\": \"a\"}\n"},
  };
  ExpectEachPrints(cases, cwd.Path());
}

// A named file that cannot be read stops the run at once: a.htm comes second and its title must
// not appear.
TEST(Cli, FileGivenByItsPathThatCannotBeReadEndsTheRunWithTwo) {
  const TempDir cwd;
  cwd.Write("a.htm", "<title>A</title>");
  const std::string fifo = cwd / "x.htm";
  // ASSERT ends the test here, since without the FIFO the run would report a missing file and each
  // later check would mislead.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  // The message names the file by its full path, from getcwd, which resolves links.
  const std::string real_cwd = std::filesystem::canonical(cwd.Path()).string();

  const Outcome outcome = RunCli({"x.htm", "a.htm"}, {.cwd = cwd.Path()});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, OpenFailure(real_cwd + "/x.htm", ENXIO)) << "no time line";
}

// With -k each failure is reported and the rest is read; the status says the worst: a file
// that could not be read over a directory that could not be listed. Without -k the first
// failure ends the run.
TEST(Cli, KeepGoingReadsOnPastFailuresAndEndsWithTheWorstStatus) {
  // One tree serves all rows: "bad" holds two pages and a directory named like a page, "good" a
  // single page, fifo.htm is a file that fails when given by its path, and "missing" does not
  // exist.
  const TempDir cwd;
  std::filesystem::create_directory(cwd / "bad");
  cwd.Write("bad/a.htm", "<title>A</title>");
  // The name passes for a page, so the driver tries to read it and fails with EISDIR. This is an
  // easy way to get an unreadable entry, and it works for root too, unlike taking away
  // permissions.
  std::filesystem::create_directory(cwd / "bad/x.htm");
  cwd.Write("bad/z.htm", "<title>Z</title>");
  std::filesystem::create_directory(cwd / "good");
  cwd.Write("good/g.htm", "<title>G</title>");
  ASSERT_EQ(mkfifo((cwd / "fifo.htm").c_str(), 0600), 0) << std::strerror(errno);
  const std::string real_cwd = std::filesystem::canonical(cwd.Path()).string();
  const std::map<std::string, std::string> bad_lines = {{"a.htm", "a\n"}, {"z.htm", "z\n"}};
  const std::string bad = LinesInDirectoryOrder(cwd / "bad", bad_lines);
  // This is the part of the same text that comes before the entry x.htm. It may be empty or hold
  // one or both lines, depending on the listing order.
  const std::string bad_before_x = LinesInDirectoryOrder(cwd / "bad", bad_lines, "x.htm");
  const std::string in_bad = OpenFailure(real_cwd + "/bad/x.htm", EISDIR);
  const std::string of_fifo = OpenFailure(real_cwd + "/fifo.htm", ENXIO);
  const std::string missing = ListingFailure("missing", ENOENT);
  // The last member of a row tells whether the time line follows the messages. In "both" a
  // directory fails first with 1 and a file later with 2, and the run ends with 2. Without -k, a
  // failed listing still shows the time line, but a file that cannot be opened does not; with -k
  // both do, unless -q is given.
  test::ExpectEachEnds(
      {
          {"file in a directory", {"-k", "bad", "good"}, 2, bad + "g\n", in_bad, true},
          {"directory", {"--keep-going", "missing", "good"}, 1, "g\n", missing, true},
          {"both", {"-k", "good", "missing", "bad"}, 2, "g\n" + bad, missing + in_bad, true},
          {"file given by its path", {"-k", "fifo.htm", "good"}, 2, "g\n", of_fifo, true},
          {"quiet", {"-kq", "missing", "good"}, 1, "g\n", missing, false},
          {"without -k, directory", {"missing", "good"}, 1, "", missing, true},
          {"without -k, file in a directory", {"bad", "good"}, 2, bad_before_x, in_bad, false},
          {"without -k, file given by its path", {"fifo.htm", "good"}, 2, "", of_fifo, false},
      },
      cwd.Path());
}

// Only files without a title line count: an empty title is a title.
TEST(Cli, FilesWithoutTitleGivesTheirPathsInsteadOfTitles) {
  using namespace std::string_literals;
  const TempDir cwd;
  cwd.Write("top.htm", "<p>none</p>");
  cwd.Write("titled.txt", "<title>Titled</title>");
  cwd.Write("untitled.txt", "<p>none</p>");
  std::filesystem::create_directory(cwd / "site");
  cwd.Write("site/a.htm", "<title>A</title>");
  cwd.Write("site/empty.htm", "<title></title>");
  cwd.Write("site/none.htm", "<p>none</p>");
  // A file of no bytes at all counts as one without a title.
  cwd.Write("site/bare.htm", "");
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  // The first row lists cwd, where only top.htm has a page's name; untitled.txt is reported only
  // when given by its path. In JSON the missing title is null, which keeps it apart from the empty
  // string that an empty title gives in a normal run.
  const Case cases[] = {
      {{"--files-without-title"}, "top.htm\n"},
      {{"--files-without-title", "site"},
       LinesInDirectoryOrder(cwd / "site",
                             {{"none.htm", "site/none.htm\n"}, {"bare.htm", "site/bare.htm\n"}})},
      {{"--files-without-title", "-0", "site/"},
       LinesInDirectoryOrder(cwd / "site",
                             {{"none.htm", "site/none.htm\0"s}, {"bare.htm", "site/bare.htm\0"s}})},
      {{"--files-without-title", "--json", "site"},
       LinesInDirectoryOrder(
           cwd / "site",
           {{"none.htm",
             "{\"name\": \"none.htm\", \"path\": \"site/none.htm\", \"title\": null}\n"},
            {"bare.htm",
             "{\"name\": \"bare.htm\", \"path\": \"site/bare.htm\", \"title\": null}\n"}})},
      {{"--files-without-title", "titled.txt", "untitled.txt"}, "untitled.txt\n"},
      {{"--files-without-title", "--json", "untitled.txt"},
       "{\"name\": \"untitled.txt\", \"path\": \"untitled.txt\", \"title\": null}\n"},
  };
  ExpectEachPrints(cases, cwd.Path());
}

TEST(Cli, QuietLeavesOutTheTimeLineOnly) {
  const TempDir site;
  site.Write("a.htm", "<title>A</title>");
  const std::string missing = site / "missing";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  };
  // The last row shows the limit of --quiet: the message about the directory stays, and so does
  // status 1. Since no time line is expected, standard error can be compared exactly.
  const Case cases[] = {
      {"a run", {"-q", site.Path()}, 0, "a\n", ""},
      {"bundled", {"-Hq", site.Path()}, 0, site.Path() + "/a.htm\ta\n", ""},
      {"directory that cannot be listed",
       {"--quiet", missing},
       1,
       "",
       ListingFailure(missing, ENOENT)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = RunCli(row.arguments);
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_EQ(outcome.err, row.err);
  }
}

// The titles of the entries that the directory lists before sub.htm are printed, those after it
// are not. Which of the four come first is not known in advance, so the expected text is cut at
// that name.
TEST(Cli, EntryThatCannotBeOpenedEndsTheRunAfterTheTitlesSoFar) {
  const TempDir site;
  site.Write("a.htm", "<title>A</title>");
  site.Write("b.htm", "<title>B</title>");
  site.Write("c.htm", "<title>C</title>");
  std::filesystem::create_directory(site / "sub.htm");
  site.Write("d.htm", "<title>D</title>");
  const std::map<std::string, std::string> lines = {
      {"a.htm", "a\n"}, {"b.htm", "b\n"}, {"c.htm", "c\n"}, {"d.htm", "d\n"}};

  const Outcome outcome = RunCli({site.Path()});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, LinesInDirectoryOrder(site.Path(), lines, "sub.htm"));
  EXPECT_EQ(outcome.err, OpenFailure(site / "sub.htm", EISDIR));
}

// The thread count changes how fast a run is, never what it prints or how it ends.
TEST(Cli, EveryThreadCountPrintsWhatOneThreadPrints) {
  const TempDir site;
  // Every seventh page, from p0 to p497, has no title: 72 of the 500. These gaps make a mix-up of
  // results between threads show, as each title must stay in its place and no line may stand for
  // an untitled page.
  for (int i = 0; i < 500; ++i) {
    site.Write("p" + std::to_string(i) + ".htm",
               i % 7 == 0 ? "untitled\n" : "<title>Page " + std::to_string(i) + "</title>\n");
  }
  // A run is reduced to its status, output and messages, so that two runs can be compared as one
  // string. The time line is cut off because its number differs from run to run. If there is none,
  // find gives npos and substr keeps all of standard error.
  const auto without_time = [](const Outcome& outcome) {
    return std::to_string(outcome.status) + "|" + outcome.out + "|" +
           outcome.err.substr(0, outcome.err.find("Parsing time: "));
  };
  // The round without a failure has to come first: the directory made for the second round stays
  // in the site and would make every later run fail.
  for (const bool with_failure : {false, true}) {
    SCOPED_TRACE(with_failure ? "a subdirectory ends the run" : "every file reads");
    if (with_failure) {
      std::filesystem::create_directory(site / "p250.htm.d.htm");
    }
    // The run with one thread is the reference and is made again in each round, as the added
    // directory changes the output.
    const std::string one = without_time(RunCli({"-j", "1", "-H", site.Path()}));
    for (const char* threads : {"2", "5", "16"}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(without_time(RunCli({"-j", threads, "-H", site.Path()})), one);
    }
    // Without -j the driver picks the number of threads itself, and the result must be the same
    // again.
    EXPECT_EQ(without_time(RunCli({"-H", site.Path()})), one) << "the default";
  }
}

TEST(Cli, TimeIsTheLastLineUnlessAnErrorEndedTheRun) {
  struct Case {
    const char* name;
    // Makes what the driver reads in site; returns what standard error holds before the
    // time line, or all of it when there is none.
    std::string (*make)(const TempDir& site);
    int status;
    bool time_shown;
  };
  // The makers are lambdas without captures, since only those convert to a plain function pointer;
  // that is why the site comes in as a parameter. The rows set a failed listing, which keeps its
  // time line, against a failed entry, which has none.
  const Case cases[] = {
      {"no HTML file at all",
       [](const TempDir& site) {
         site.Write("notes.txt", "<title>not listed</title>");
         return std::string();
       },
       0, true},
      {"directory that cannot be listed",
       [](const TempDir& site) {
         std::filesystem::remove(site.Path());
         return ListingFailure(site.Path(), ENOENT);
       },
       1, true},
      {"entry that is a directory",
       [](const TempDir& site) {
         std::filesystem::create_directory(site / "sub.htm");
         return OpenFailure(site / "sub.htm", EISDIR);
       },
       2, false},
      {"entry that is a FIFO",
       [](const TempDir& site) {
         const std::string fifo = site / "x.htm";
         // ADD_FAILURE is used because the ASSERT macros return without a value, which does not
         // compile in a function that returns a string.
         if (mkfifo(fifo.c_str(), 0600) != 0) {
           ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
         }
         return OpenFailure(fifo, ENXIO);
       },
       2, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const TempDir site;
    // The maker has to run before the driver, as it also sets up the failure that the returned
    // text describes.
    const std::string before = row.make(site);
    const Outcome outcome = RunCli({site.Path()});
    EXPECT_EQ(outcome.status, row.status);
    if (row.time_shown) {
      EXPECT_TRUE(IsFollowedByTheTime(outcome.err, before));
    } else {
      EXPECT_EQ(outcome.err, before);
      EXPECT_EQ(outcome.err.find("Parsing time"), std::string::npos);
    }
  }
}

TEST(Cli, TimeHasTheDecimalSeparatorOfTheNumericLocale) {
  CompiledLocales locales;
  // The German locale writes a comma as its decimal separator. If the locale cannot be had, the
  // rest of the test has nothing to check.
  if (!RequireLocale(locales.Compile("de_DE", "UTF-8", "de_DE.UTF-8"), "de_DE.UTF-8")) {
    return;
  }
  const TempDir site;
  site.Write("a.htm", "<title>A</title>");
  const Outcome outcome = RunCli({site.Path()}, {.locale = locales.ChildVariables("de_DE.UTF-8")});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "a\n");
  // The seconds are unknown: the pattern takes a whole number too, but never a period.
  EXPECT_TRUE(IsFollowedByTheTime(outcome.err, "", ','));
}

// Every byte of the message in the locale's charset: the fixed text as well as the system's
// reason after it.
TEST(Cli, OpenFailureIsInTheCharsetOfTheLocale) {
  struct Case {
    const char* source;
    const char* charmap;
    const char* name;
    const char* opened;  // "geöffnet" as the charset spells it
  };
  // The literals are split before "ffnet" because "f" is a hexadecimal digit and would become part
  // of the escape before it.
  const Case cases[] = {
      {"de_DE", "ISO-8859-1", "de_DE.ISO-8859-1",
       "ge\xF6"
       "ffnet"},
      {"de_DE", "UTF-8", "de_DE.UTF-8",
       "ge\xC3\xB6"
       "ffnet"},
      // Shift_JIS has no "ö".
      {"ja_JP", "SHIFT_JIS", "ja_JP.SJIS", "geoeffnet"},
  };
  CompiledLocales locales;
  const TempDir site;
  // One directory named like a page makes every run fail on opening, which is all that is needed
  // to get the message.
  std::filesystem::create_directory(site / "sub.htm");
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    if (!RequireLocale(locales.Compile(row.source, row.charmap, row.name), row.name)) {
      return;
    }
    const Outcome outcome = RunCli({site.Path()}, {.locale = locales.ChildVariables(row.name)});
    EXPECT_EQ(outcome.status, 2);
    // Only the fixed German text is spelled out. The system's reason after it is in the language
    // of the locale, so its wording is left open and just the closing period and line end are
    // checked.
    const std::string start =
        "Datei " + (site / "sub.htm") + " kann nicht " + row.opened + " werden. ";
    EXPECT_TRUE(outcome.err.starts_with(start) && outcome.err.ends_with(".\n")) << outcome.err;
    // C3 is the first byte of "ö" in UTF-8. Finding it under another charset would mean that the
    // text was written without being converted.
    if (std::string_view(row.charmap) != "UTF-8") {
      EXPECT_EQ(outcome.err.find("\xC3"), std::string::npos) << "UTF-8 in " << outcome.err;
    }
  }
}

// Under a double-byte charset a directory may end in a lead byte; the "/" after it still
// separates.
TEST(Cli, DirectoryEndingInALeadByteUnderShiftJis) {
  CompiledLocales locales;
  if (!RequireLocale(locales.Compile("ja_JP", "SHIFT_JIS", "ja_JP.SJIS"), "ja_JP.SJIS")) {
    return;
  }
  const TempDir cwd;
  // In Shift_JIS 0x81 announces a second byte, but "/" (0x2F) is below the range of second bytes,
  // which starts at 0x40. Code that skips a byte after every lead byte would swallow the separator
  // and look for the wrong path.
  std::filesystem::create_directories(cwd / "S/\x81");
  cwd.Write("S/\x81/page.htm", "<title>Found</title>\n");
  // The directory is given both relative and absolute, and both ways must find the same page.
  for (const std::string& directory : {std::string("S/\x81"), cwd / "S/\x81"}) {
    SCOPED_TRACE(directory);
    const Outcome outcome =
        RunCli({directory}, {.cwd = cwd.Path(), .locale = locales.ChildVariables("ja_JP.SJIS")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "found\n");
  }
}

// This checks the helper and not the driver: many tests here accept a time line by its pattern,
// and a pattern that is too loose would let them pass on wrong output.
TEST(TimeLinePattern, TakesOnlyAGeneralNumberWithTheGivenSeparator) {
  struct Case {
    const char* line;
    char separator;
    bool matches;
  };
  // The separator must be the one asked for, so a period fails where a comma is expected, and the
  // other way round. An exponent needs at least three digits: E-005 passes and E-5 does not.
  // Digits must follow a separator, and the line is matched without its line end.
  const Case cases[] = {
      {"Parsing time: 0 seconds.", '.', true},
      {"Parsing time: 0.00123 seconds.", '.', true},
      {"Parsing time: 0,00123 seconds.", ',', true},
      {"Parsing time: 1,5E-005 seconds.", ',', true},
      {"Parsing time: 2E-010 seconds.", '.', true},
      {"Parsing time: 0.00123 seconds.", ',', false},
      {"Parsing time: 0,00123 seconds.", '.', false},
      {"Parsing time: 1.5E-5 seconds.", '.', false},
      {"Parsing time: 1. seconds.", '.', false},
      {"Parsing time:  seconds.", '.', false},
      {"Parsing time: 0 seconds", '.', false},
      {"Parsing time: 0 seconds.\n", '.', false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(IsTimeLine(row.line, row.separator), row.matches);
  }
}

TEST(Cli, MessageNamesTheFullPathOfARelativeDirectory) {
  const TempDir cwd;
  std::filesystem::create_directory(cwd / "site");
  std::filesystem::create_directory(cwd / "site/sub.htm");
  // The driver learns its directory from getcwd, which resolves links.
  const std::filesystem::path real_cwd = std::filesystem::canonical(cwd.Path());
  const std::string expected = OpenFailure((real_cwd / "site/sub.htm").string(), EISDIR);
  // This spelling leaves the working directory and comes back by its last name. The resolved name
  // is used because "..", seen from the driver, is the parent of the real directory and not of a
  // link to it.
  const std::string up_and_back = "../" + real_cwd.filename().string() + "/site";
  // All four spellings must give the same message: the path in it is made absolute, and ".", ".."
  // and doubled slashes are gone from it.
  for (const std::string& argument :
       {std::string("site"), std::string("./site/"), std::string("site/../site//"), up_and_back}) {
    SCOPED_TRACE(argument);
    const Outcome outcome = RunCli({argument}, {.cwd = cwd.Path()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, expected);
  }
}

// Opening a FIFO for reading normally waits until some process opens it for writing. Nobody does
// so here, so a driver that waited would never end by itself.
TEST(Cli, FifoEndsTheRunWithoutWaitingForAWriter) {
  const TempDir site;
  const std::string fifo = site / "x.htm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);

  const Outcome outcome = RunCli({site.Path()});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  // The message is written out by hand here, so that its fixed wording is checked without the
  // helper that the other tests use.
  const std::string start = "Datei " + fifo + " kann nicht geöffnet werden. ";
  EXPECT_TRUE(outcome.err.starts_with(start) && outcome.err.ends_with(".\n")) << outcome.err;
  // The start and the final ".\n" alone make start.size() + 2 bytes. Anything longer means that a
  // reason from the system stands between them.
  EXPECT_GT(outcome.err.size(), start.size() + 2) << "no system text";
}

TEST(Cli, HelpAndWrongUsage) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err_mentions;  // empty: nothing on standard error
  };
  // Wrong usage ends with 64, the customary EX_USAGE, and prints nothing on standard output. Help
  // wins over other arguments, so /nonexistent is never reported. The mistyped option's text runs
  // over a line end and so checks the suggestion and the hint below it together.
  // HTMLTITLES_VERSION must be a string literal, as it is joined with its neighbours at compile
  // time.
  const Case cases[] = {
      {"long help", {"--help"}, 0, kUsage, ""},
      {"short help", {"-h"}, 0, kUsage, ""},
      {"help wins over a directory", {"/nonexistent", "--help"}, 0, kUsage, ""},
      {"unknown option", {"-x"}, 64, "", "'-x'"},
      {"unknown option after a directory", {"/", "--bogus"}, 64, "", "'--bogus'"},
      {"mistyped option",
       {"--jsn"},
       64,
       "",
       "unknown option '--jsn'; did you mean '--json'?\nTry 'htmltitles-cli --help'"},
      {"version", {"--version"}, 0, "htmltitles-cli " HTMLTITLES_VERSION "\n", ""},
      {"help wins over the version", {"--version", "-h"}, 0, kUsage, ""},
      {"JSON with NUL ends", {"--json", "-0"}, 64, "", "'--null'"},
      {"JSON with file names", {"-H", "--json", "/"}, 64, "", "'--with-filename'"},
      {"unknown option in a bundle", {"-Hx"}, 64, "", "'-x' in '-Hx'"},
      {"value for a flag", {"--null=1"}, 64, "", "'--null' takes no value"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = RunCli(row.arguments);
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, row.out);
    // Help and version leave standard error empty, without a time line. For wrong usage only the
    // prefix, a telling part and the line end are fixed, so the rest of the wording may change.
    if (row.err_mentions.empty()) {
      EXPECT_EQ(outcome.err, "");
    } else {
      EXPECT_TRUE(outcome.err.starts_with("htmltitles-cli: ")) << outcome.err;
      EXPECT_NE(outcome.err.find(row.err_mentions), std::string::npos) << outcome.err;
      EXPECT_TRUE(outcome.err.ends_with("\n")) << outcome.err;
    }
  }
}

TEST(Cli, ReaderThatGoesAwayEndsTheDriverQuietly) {
  // Far more than the output buffer, so that titles are written while the run goes on.
  const TempDir site;
  // Each line has a little over 40 bytes, so 3000 of them make about 128,000 bytes.
  for (int i = 0; i < 3000; ++i) {
    const std::string number = std::to_string(i);
    site.Write("page" + number + ".htm",
               "<title>The title of page number " + number + " of this site</title>\n");
  }
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"titles of many files", {site.Path()}},
      {"help", {"--help"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Nobody reads the pipe, as after "| head" has ended. That is not an error of the run: the
    // status is 0, and neither a message nor the time line is written.
    const Outcome outcome = RunCliIntoClosedPipe(row.arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
  }
}

// Many files with long names and titles: far more output than a pipe and the driver's own
// buffer hold, so that the driver is still writing when a test signals it. The driver runs in
// the site without a path, so that each path is the bare name.
class ManyLongRecords : public ::testing::Test {
 protected:
  // The 3000 files are made once for the whole suite, since making them for each test would be
  // slow. The tests share them and must therefore leave them as they are.
  static void SetUpTestSuite() {
    site_ = new TempDir;
    for (int i = 0; i < 3000; ++i) {
      const std::string number = std::to_string(i);
      // With its 180 filler letters a name has at most 194 bytes, within the usual limit of 255. A
      // record under -H comes to some 356 bytes, so a whole run gives over a million, far beyond
      // the 64 KiB that a Linux pipe holds by default.
      const std::string name = "page " + number + " " + std::string(180, 'n') + ".htm";
      site_->Write(name, "<title>Title " + number + " " + std::string(150, 't') + "</title>\n");
      names_.emplace(name, number);
    }
  }
  // The statics outlive the suite, so they are reset here; a repeated suite then starts again with
  // a new directory and an empty map.
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
    names_.clear();
  }

  // The driver's whole output with the options: each name's line made by record.
  static std::string Complete(std::string (*record)(const std::string& name,
                                                    const std::string& title)) {
    std::map<std::string, std::string> lines;
    for (const auto& [name, number] : names_) {
      // The files say "Title", but the driver prints titles in lower case, so the expected text
      // starts with "title".
      lines.emplace(name, record(name, "title " + number + " " + std::string(150, 't')));
    }
    return LinesInDirectoryOrder(site_->Path(), lines);
  }

  // What a run with the options ("-H" or "--json") wrote is its whole output cut after a
  // record, and the run did not reach its end.
  static void ExpectWholeRecordsOfTheRun(const std::vector<std::string>& options,
                                         const std::string& out) {
    // Only a first option of --json selects the JSON form; everything else is taken as the form of
    // -H, which also suits {"-j", "1", "-H"}. The options must not be empty, as front() needs an
    // element.
    const std::string complete =
        options.front() == "--json"
            ? Complete([](const std::string& name, const std::string& title) {
                return "{\"name\": \"" + name + "\", \"path\": \"" + name + "\", \"title\": \"" +
                       title + "\"}\n";
              })
            : Complete([](const std::string& name, const std::string& title) {
                return name + "\t" + title + "\n";
              });
    // This has to be an ASSERT: back() below is undefined on an empty string.
    ASSERT_FALSE(out.empty());
    EXPECT_LT(out.size(), complete.size()) << "the run was not interrupted";
    // Neither names nor titles hold a line end, so one as the last byte proves that the last
    // record is complete.
    EXPECT_EQ(out.back(), '\n');
    EXPECT_TRUE(complete.starts_with(out))
        << "differs from the whole output at byte "
        << std::mismatch(out.begin(), out.end(), complete.begin()).first - out.begin();
  }

  // Static because googletest makes a new fixture object for each test, while the directory has to
  // last for all of them.
  static TempDir* site_;
  // Maps each file's name to its number, from which Complete rebuilds the title without reading
  // the file.
  static std::map<std::string, std::string> names_;
};

TempDir* ManyLongRecords::site_ = nullptr;
std::map<std::string, std::string> ManyLongRecords::names_;

// The signal comes while the driver waits to write; what it wrote before ending by the signal
// is the beginning of its whole output, up to the end of a record.
TEST_F(ManyLongRecords, SignalDuringARunLeavesWholeRecordsAndEndsTheDriverByIt) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int signal;
    std::string (*record)(const std::string& name, const std::string& title);
  };
  // Each row brings its own record maker, because the expected text depends on the options. The
  // NUL rows append "\0"s; a plain "\0" would be taken as an empty string and add nothing.
  const Case cases[] = {
      {"titles, SIGINT",
       {},
       SIGINT,
       [](const std::string&, const std::string& title) { return title + "\n"; }},
      {"file names, SIGTERM",
       {"-H"},
       SIGTERM,
       [](const std::string& name, const std::string& title) {
         return name + "\t" + title + "\n";
       }},
      {"NUL ends, SIGINT",
       {"-0"},
       SIGINT,
       [](const std::string&, const std::string& title) { return title + "\0"s; }},
      {"file names and NUL ends, SIGTERM",
       {"-H0"},
       SIGTERM,
       [](const std::string& name, const std::string& title) {
         return name + "\t" + title + "\0"s;
       }},
      {"JSON, SIGINT",
       {"--json"},
       SIGINT,
       [](const std::string& name, const std::string& title) {
         return "{\"name\": \"" + name + "\", \"path\": \"" + name + "\", \"title\": \"" + title +
                "\"}\n";
       }},
      {"one thread, SIGTERM",
       {"-j", "1", "-H"},
       SIGTERM,
       [](const std::string& name, const std::string& title) {
         return name + "\t" + title + "\n";
       }},
      {"titles, SIGHUP",
       {},
       SIGHUP,
       [](const std::string&, const std::string& title) { return title + "\n"; }},
      {"one thread and NUL ends, SIGHUP",
       {"-j", "1", "-0"},
       SIGHUP,
       [](const std::string&, const std::string& title) { return title + "\0"s; }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome =
        test::RunCliSignalledWhileWriting(row.options, row.signal, {.cwd = site_->Path()});
    // This is what the run would have printed if left alone; the output has to be a shorter
    // beginning of it.
    const std::string complete = Complete(row.record);
    // Status 128 plus the signal's number is what a shell reports for a process ended by a signal:
    // 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
    EXPECT_EQ(outcome.status, 128 + row.signal);
    EXPECT_EQ(outcome.err, "") << "no time line";
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_LT(outcome.out.size(), complete.size()) << "the run was not interrupted";
    // Names and titles hold no line end, so one that ends the output ends a record.
    EXPECT_EQ(outcome.out.back(), complete.back());
    EXPECT_TRUE(complete.starts_with(outcome.out))
        << "differs from the whole output at byte "
        << std::mismatch(outcome.out.begin(), outcome.out.end(), complete.begin()).first -
               outcome.out.begin();
  }
}

// As for a background job that a shell starts, where Ctrl+C at the terminal is not meant for
// it, or a run under nohup.
TEST_F(ManyLongRecords, SignalIgnoredFromTheStartStaysIgnored) {
  for (const int signal : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // An ignored signal stays ignored across exec, so the driver starts with it that way. If it
    // installed its own handler regardless, it would end here with a part of the output.
    const Outcome outcome = test::RunCliSignalledWhileWriting(
        {"-H"}, signal, {.cwd = site_->Path(), .ignored_signals = {signal}});
    EXPECT_EQ(outcome.status, 0);
    // The signal must leave no trace: the output is complete to the last record, the status is 0
    // and the time line is there.
    EXPECT_EQ(outcome.out, Complete([](const std::string& name, const std::string& title) {
                return name + "\t" + title + "\n";
              }));
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
  }
}

// A reader that does not read at all: the signal ends the driver all the same, whether it
// comes while the driver waits for the pipe to take a write or while it reads the files, and
// the pipe holds whole records.
TEST_F(ManyLongRecords, SignalEndsTheDriverWhenItsReaderDoesNotRead) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int signal;
  };
  const Case cases[] = {
      {"SIGTERM", {"-H"}, SIGTERM},         {"SIGINT", {"-H"}, SIGINT},
      {"SIGHUP", {"-H"}, SIGHUP},           {"one thread, SIGTERM", {"-j", "1", "-H"}, SIGTERM},
      {"JSON, SIGINT", {"--json"}, SIGINT},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome =
        test::RunCliIntoUnreadPipe(row.options, row.signal, {.cwd = site_->Path()});
    // Ending by the signal must not depend on the pending write getting through, since nobody
    // makes room in the pipe.
    EXPECT_EQ(outcome.status, 128 + row.signal);
    EXPECT_EQ(outcome.err, "") << "no time line";
    // Whatever the pipe took before the end has to stop at the end of a record, though a write to
    // a full pipe can be taken in part.
    ExpectWholeRecordsOfTheRun(row.options, outcome.out);
  }
}

// The signal comes on the writing thread the moment before a write that the full pipe makes
// wait: too late to keep the write from starting, and the driver still ends by it.
TEST_F(ManyLongRecords, SignalJustBeforeAWriteThatWaitsForTheReaderStillEndsTheDriver) {
  const std::vector<std::string> options = {"-H"};
  // The test sends no signal itself, hence nullopt. The seam raises it inside the driver, as no
  // signal from outside could be timed to hit this moment reliably.
  const Outcome outcome = test::RunCliIntoUnreadPipe(
      options, std::nullopt,
      {.cwd = site_->Path(), .seams = {test::Seam(test::kSignalBeforeWrite, "15:1:2")}});
  EXPECT_EQ(outcome.status, 128 + SIGTERM);
  EXPECT_EQ(outcome.err, "");
  ExpectWholeRecordsOfTheRun(options, outcome.out);
}

TEST(Cli, TitlesThatCannotBeWrittenExitWithSeventyFour) {
  const TempDir site;
  site.Write("a.htm", "<title>A</title>");
  // Every write to /dev/full fails with ENOSPC, like a full disk. O_CLOEXEC keeps this descriptor
  // from being inherited by the driver under its own number.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) {
    GTEST_SKIP() << "no /dev/full";
  }
  // The titles, the help and the version alike say why.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{site.Path()}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(arguments.front());
    const Outcome outcome = RunCliWithOutput(arguments, full);
    // 74 is the customary EX_IOERR. The message stands alone: no time line follows it when the
    // titles could not be written.
    EXPECT_EQ(outcome.status, 74);
    EXPECT_EQ(outcome.err, std::string("htmltitles-cli: cannot write to standard output: ") +
                               std::strerror(ENOSPC) + "\n");
  }
  close(full);
}

// A read that never returns, on the thread that shows the titles or on a worker the run waits
// for: the signal ends the driver there, and what it wrote is whole records.
TEST(Cli, SignalEndsARunThatWaitsForAFile) {
  const TempDir site;
  std::filesystem::create_directory(site / "sub");
  // The two stalling pages are left out of the map, as their titles can never be printed.
  std::map<std::string, std::string> lines;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "page" + std::to_string(i) + ".htm";
    site.Write(name, "<title>Page " + std::to_string(i) + "</title>\n");
    lines[name] = "page " + std::to_string(i) + "\n";
  }
  // This second stalling page lies below "sub" and is reached only by the run with -r.
  site.Write("sub/stall.htm", "<title>Stall</title>\n");
  site.Write("stall.htm", "<title>Stall</title>\n");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int signal;
  };
  const Case cases[] = {
      {"one thread, SIGTERM", {"-j", "1"}, SIGTERM},
      {"eight threads, SIGINT", {"-j", "8"}, SIGINT},
      {"a tree, eight threads, SIGTERM", {"-r", "-j", "8"}, SIGTERM},
  };
  // The flat runs can print at most the titles of the entries listed before stall.htm, because the
  // output keeps the directory's order even if other threads have already read later files.
  const std::string before_the_stall = LinesInDirectoryOrder(site.Path(), lines, "stall.htm");
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = row.options;
    arguments.push_back(site.Path());
    // The time limit turns a driver that ignores the signal and goes on waiting into a failure,
    // where the test would otherwise hang.
    const Outcome outcome = test::RunCliSignalledWhenStalled(
        arguments, "stall.htm", row.signal, {.time_limit = std::chrono::seconds{30}});
    EXPECT_EQ(outcome.status, 128 + row.signal);
    EXPECT_EQ(outcome.err, "");
    // The signal may come before anything was written, so an empty output is allowed here. If
    // there is some, it has to end with a complete line.
    if (!outcome.out.empty()) {
      EXPECT_EQ(outcome.out.back(), '\n');
    }
    // The text prepared above describes the flat listing only. For the tree just the status, the
    // empty standard error and the last line end are checked.
    if (row.options.front() != "-r") {
      EXPECT_TRUE(before_the_stall.starts_with(outcome.out)) << outcome.out;
    }
  }
}

// However close to the end the signal comes, the run is either complete, with the time line
// and its own status, or abandoned, with neither: the driver settles which before it writes
// the time line.
TEST(Cli, SignalAtTheEndGivesACompleteRunOrAnAbandonedOneNeverBoth) {
  const TempDir site;
  site.Write("a.htm", "<title>A</title>\n");
  site.Write("b.htm", "<title>B</title>\n");
  const std::string titles =
      LinesInDirectoryOrder(site.Path(), {{"a.htm", "a\n"}, {"b.htm", "b\n"}});
  struct Case {
    const char* name;
    std::vector<std::string> options;
    // When the signal comes (driver_seams.h).
    std::string signal_before_write;
    int status;
    bool time_line;
  };
  // Once only the time line is left to write, the signal no longer counts: the run ends with 0 and
  // prints the line. Before the titles are written it does count, and the status is 130 for SIGINT
  // (128 + 2) or 143 for SIGTERM (128 + 15).
  const Case cases[] = {
      {"just before the time line", {}, "2:2:1", 0, true},
      {"just before the time line, eight threads over a tree",
       {"-r", "-j", "8"},
       "15:2:1",
       0,
       true},
      {"just before the titles are written", {}, "2:1:1", 130, false},
      {"just before the titles are written, without the time line", {"-q"}, "15:1:1", 143, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = row.options;
    arguments.push_back(site.Path());
    const Outcome outcome = RunCli(
        arguments, {.seams = {test::Seam(test::kSignalBeforeWrite, row.signal_before_write)}});
    EXPECT_EQ(outcome.status, row.status);
    // The titles are complete in every row, even in the abandoned runs: what was ready to be
    // written still goes out before the driver ends.
    EXPECT_EQ(outcome.out, titles);
    if (row.time_line) {
      EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
    } else {
      EXPECT_EQ(outcome.err, "");
    }
  }
}

}  // namespace
}  // namespace htmltitles::cli

namespace htmltitles::test {
namespace {

// -r through the driver: paths below the PATH as given, or below the current directory
// without one; --sort fixes the order; the status of a failure deep in the tree.
TEST(Cli, RecursiveRunPrintsThePathsBelowEachPath) {
  const TempDir cwd;
  std::filesystem::create_directories(cwd / "site/api/deep");
  // A directory with a page's name: with -r it is walked like any other, without -r it is taken
  // for a page.
  std::filesystem::create_directory(cwd / "site/guide.htm");
  cwd.Write("site/index.html", "<title>Home</title>\n");
  cwd.Write("site/api/index.html", "<title>API</title>\n");
  cwd.Write("site/api/deep/x.htm", "<title>Deep</title>\n");
  cwd.Write("site/guide.htm/intro.htm", "<title>Intro</title>\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string cwd;  // below the test's directory
    std::string out;
  };
  // --sort puts the files of a directory before its subdirectories, each group by name. So
  // index.html comes ahead of api/ although "a" sorts before "i", and api/ with all that is below
  // it comes ahead of guide.htm/.
  const Case cases[] = {
      {"the path as given",
       {"-rHq", "--sort", "site"},
       "",
       "site/index.html\thome\nsite/api/index.html\tapi\nsite/api/deep/x.htm\tdeep\n"
       "site/guide.htm/intro.htm\tintro\n"},
      {"below the current directory",
       {"-rHq", "--sort"},
       "site",
       "index.html\thome\napi/index.html\tapi\napi/deep/x.htm\tdeep\nguide.htm/intro.htm\tintro\n"},
      {"titles alone, several paths",
       {"-rq", "--sort", "site/api", "site/guide.htm"},
       "",
       "api\ndeep\nintro\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome =
        RunCli(row.arguments, {.cwd = row.cwd.empty() ? cwd.Path() : cwd / row.cwd});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_EQ(outcome.err, "");
  }
  // Without -r, a directory named like a page is read and fails, as it always did; by name it
  // comes before index.html.
  const Outcome flat = RunCli({"-q", "--sort", "site"}, {.cwd = cwd.Path()});
  EXPECT_EQ(flat.status, 2);
  EXPECT_EQ(flat.out, "");
  // The expected text stops just before the "ö", whose bytes depend on the charset of the locale.
  EXPECT_TRUE(flat.err.find("guide.htm kann nicht ge") != std::string::npos) << flat.err;
}

// A FIFO below node_modules would fail the run if that directory were walked.
TEST(Cli, ExcludeLeavesOutWhatItsPatternsMatchInEveryMode) {
  const TempDir cwd;
  std::filesystem::create_directories(cwd / "site/a/drafts");
  std::filesystem::create_directories(cwd / "site/drafts");
  std::filesystem::create_directories(cwd / "site/node_modules/pkg");
  // The FIFO is the trap of this test: if the walk reached it, the run would end with status 2 and
  // a message, and each row expects 0 and an empty standard error.
  ASSERT_EQ(mkfifo((cwd / "site/node_modules/pkg/wait.html").c_str(), 0600), 0)
      << std::strerror(errno);
  cwd.Write("site/index.html", "<title>Home</title>\n");
  cwd.Write("site/old.bak.html", "<title>Old</title>\n");
  cwd.Write("site/a/page.html", "<title>Page</title>\n");
  cwd.Write("site/a/page.bak.html", "<title>Page before</title>\n");
  cwd.Write("site/a/drafts/d.html", "<title>Draft of a</title>\n");
  cwd.Write("site/drafts/d.html", "<title>Draft</title>\n");
  // The list for --files-from has one path per line, relative to the driver's working directory.
  // It is not in sorted order, and the expected output follows the list.
  cwd.Write("list", "site/old.bak.html\nsite/a/page.html\nsite/index.html\n");
  // Shared by the rows that walk the whole tree. Each of them needs the pattern node_modules to
  // stay clear of the FIFO.
  const std::vector<std::string> tree = {"-rHq", "--sort", "--exclude", "node_modules"};
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string out;
    // The default lets most rows leave this member out; empty means the test's directory itself.
    std::string cwd = "";  // below the test's directory
  };
  const Case cases[] = {
      {"a directory left out is not walked", test::Joined(tree, {"site"}),
       "site/index.html\thome\nsite/old.bak.html\told\nsite/a/page.bak.html\tpage before\n"
       "site/a/page.html\tpage\nsite/a/drafts/d.html\tdraft of a\nsite/drafts/d.html\tdraft\n"},
      {"a name at any depth, patterns added up",
       test::Joined(tree, {"--exclude", "*.bak.html", "--exclude=drafts", "site"}),
       "site/index.html\thome\nsite/a/page.html\tpage\n"},
      {"a path below the directory given",
       test::Joined(tree, {"--exclude", "drafts/*", "--exclude", "a/*.bak.html", "site"}),
       "site/index.html\thome\nsite/old.bak.html\told\nsite/a/page.html\tpage\n"
       "site/a/drafts/d.html\tdraft of a\n"},
      {"\"*\" does not match \"/\"", test::Joined(tree, {"--exclude", "*/d.html", "site"}),
       "site/index.html\thome\nsite/old.bak.html\told\nsite/a/page.bak.html\tpage before\n"
       "site/a/page.html\tpage\nsite/a/drafts/d.html\tdraft of a\n"},
      {"the letter case counts",
       test::Joined(tree, {"--exclude", "*.BAK.html", "--exclude", "Drafts", "site/a"}),
       "site/a/page.bak.html\tpage before\nsite/a/page.html\tpage\n"
       "site/a/drafts/d.html\tdraft of a\n"},
      {"below the current directory",
       test::Joined(tree, {"--exclude", "a", "--exclude", "drafts/d.html"}),
       "index.html\thome\nold.bak.html\told\n", "site"},
      {"a directory given is read whatever its name",
       {"-rq", "--sort", "--exclude", "drafts", "site/drafts"},
       "draft\n"},
      {"one directory", {"-Hq", "--exclude", "*.bak.html", "site"}, "site/index.html\thome\n"},
      {"one directory, by name", {"-q", "--exclude", "index.*", "site"}, "old\n"},
      {"files given, by name and as given",
       {"-Hq", "--exclude", "*.bak.html", "--exclude", "site/a/*", "site/old.bak.html",
        "site/a/page.html", "site/a/drafts/d.html", "site/index.html"},
       "site/a/drafts/d.html\tdraft of a\nsite/index.html\thome\n"},
      {"listed paths", {"-q", "--exclude", "*.bak.html", "--files-from", "list"}, "page\nhome\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Every row runs with one thread and with four, as the patterns must have the same effect
    // whichever way the files are read.
    for (const char* threads : {"-j1", "-j4"}) {
      const Outcome outcome = RunCli(test::Joined({threads}, row.arguments),
                                     {.cwd = row.cwd.empty() ? cwd.Path() : cwd / row.cwd});
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_EQ(outcome.out, row.out);
      EXPECT_EQ(outcome.err, "");
    }
  }
}

}  // namespace
}  // namespace htmltitles::test
