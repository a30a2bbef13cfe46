// --check end to end: the built driver checks small sites, and the test compares its
// findings, its summary and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace htmltitles::cli {
namespace {

using test::IsFollowedByTheTime;
using test::Joined;
using test::OpenFailure;
using test::Outcome;
using test::RunCli;
using test::TempDir;

// A site with a page for each rule, its files in the order of their names.
void WriteSite(const TempDir& cwd) {
  std::filesystem::create_directories(cwd / "site/a");
  cwd.Write("site/a/dup1.html", "<title>Home</title>");
  // The title stands at 3:9. CR LF counts as one line break, and two spaces and the six characters
  // of <head> come before it.
  cwd.Write("site/a/dup2.html", "<!doctype html>\n<html>\r\n  <head><title>Home</title>");
  cwd.Write("site/a/ok.html", "<title>A page of its own</title>");
  // White space alone makes an empty title, reported as "" at 2:1.
  cwd.Write("site/blank.html", "<html>\n<title> \t </title>");
  // The parser's way to the title: a script stands before it.
  cwd.Write("site/index.html", "<script>x</script>\n\t<TITLE>&#72;ome</TITLE>");
  cwd.Write("site/none.html", "<p>No title <b>here</b>");
  // Three characters in five bytes, which tells a limit in code points from one in bytes.
  cwd.Write("site/\xC3\xA9t\xC3\xA9.html", "<title>\xC3\xA9t\xC3\xA9</title>");
}

// Findings follow the walk, a directory's own files before those of its subdirectories, so
// site/none.html comes before site/a/dup1.html. Each duplicate names the first of the other pages,
// never itself.
TEST(Check, GivesEachRuleOfEachPageInPageOrder) {
  const TempDir cwd;
  WriteSite(cwd);
  const std::vector<std::string> check = {"--check", "-rq", "--sort"};
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // The -0 row needs its length given: 41 characters and the NUL make 42, and a string built
    // from the literal alone would stop before the NUL.
    std::string out;
  };
  // Both limits are inclusive: Home has 4 characters and is neither long nor short at 4. In the
  // third row site and site/a are two sites, and with dup2.html excluded each has a single Home,
  // so no duplicate is left. Files named one after another share a site instead.
  const Case cases[] = {
      {"the rules without limits", Joined(check, {"site"}),
       "site/blank.html:2:1: empty: \"\"\n"
       "site/index.html:2:2: duplicate: \"Home\" also in 2 other pages, first "
       "site/a/dup1.html:1:1\n"
       "site/none.html: missing: no title element\n"
       "site/a/dup1.html:1:1: duplicate: \"Home\" also in 2 other pages, first "
       "site/index.html:2:2\n"
       "site/a/dup2.html:3:9: duplicate: \"Home\" also in 2 other pages, first "
       "site/index.html:2:2\n"},
      {"limits in code points; an empty title is only empty",
       Joined(check, {"--max-length", "4", "--min-length=4", "site"}),
       "site/blank.html:2:1: empty: \"\"\n"
       "site/index.html:2:2: duplicate: \"Home\" also in 2 other pages, first "
       "site/a/dup1.html:1:1\n"
       "site/none.html: missing: no title element\n"
       "site/\xC3\xA9t\xC3\xA9.html:1:1: short: \"\xC3\xA9t\xC3\xA9\" has 3 characters, fewer "
       "than 4\n"
       "site/a/dup1.html:1:1: duplicate: \"Home\" also in 2 other pages, first "
       "site/index.html:2:2\n"
       "site/a/dup2.html:3:9: duplicate: \"Home\" also in 2 other pages, first "
       "site/index.html:2:2\n"
       "site/a/ok.html:1:1: long: \"A page of its own\" has 17 characters, more than 4\n"},
      {"duplicates within one site only",
       {"--check", "-q", "--sort", "site", "site/a", "--exclude", "dup2.html"},
       "site/blank.html:2:1: empty: \"\"\n"
       "site/none.html: missing: no title element\n"},
      {"files given in a row are one site",
       {"--check", "-q", "site/a/dup1.html", "site/a/ok.html", "site/index.html"},
       "site/a/dup1.html:1:1: duplicate: \"Home\" also in 1 other page, first "
       "site/index.html:2:2\n"
       "site/index.html:2:2: duplicate: \"Home\" also in 1 other page, first "
       "site/a/dup1.html:1:1\n"},
      {"JSON", Joined(check, {"--json", "site/a", "site/none.html"}),
       "{\"path\": \"site/a/dup1.html\", \"line\": 1, \"column\": 1, \"rule\": \"duplicate\", "
       "\"title\": \"Home\", \"others\": [\"site/a/dup2.html\"], \"other_count\": 1}\n"
       "{\"path\": \"site/a/dup2.html\", \"line\": 3, \"column\": 9, \"rule\": \"duplicate\", "
       "\"title\": \"Home\", \"others\": [\"site/a/dup1.html\"], \"other_count\": 1}\n"
       "{\"path\": \"site/none.html\", \"line\": null, \"column\": null, \"rule\": \"missing\", "
       "\"title\": null}\n"},
      {"NUL ends each finding", Joined(check, {"-0", "site/none.html"}),
       std::string("site/none.html: missing: no title element\0", 42)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const char* threads : {"-j1", "-j4"}) {
      const Outcome outcome = RunCli(Joined({threads}, row.arguments), {.cwd = cwd.Path()});
      // Every row has at least one finding, hence status 1 throughout.
      EXPECT_EQ(outcome.status, 1) << outcome.err;
      EXPECT_EQ(outcome.out, row.out);
      EXPECT_EQ(outcome.err, "");
    }
  }
}

TEST(Check, CutsALongTitleInItsLineOnly) {
  const TempDir cwd;
  std::string title;
  // Two-byte and one-byte characters alternate: 300 characters in 450 bytes. A cut counted in
  // bytes would end at another place than one counted in characters.
  for (int i = 0; i < 300; ++i) {
    title += i % 2 == 0 ? "\xC3\xA9" : "x";
  }
  cwd.Write("long.html", "<title>" + title + "</title>");
  std::string shown;
  // The first 200 characters, which is all that the text line shows before the ellipsis.
  for (int i = 0; i < 200; ++i) {
    shown += i % 2 == 0 ? "\xC3\xA9" : "x";
  }
  const Outcome line =
      RunCli({"--check", "-q", "--max-length", "70", "long.html"}, {.cwd = cwd.Path()});
  // The count stays that of the whole title, 300, though 200 characters are shown.
  EXPECT_EQ(line.out, "long.html:1:1: long: \"" + shown +
                          "\xE2\x80\xA6\" has 300 characters, more than 70\n");
  const Outcome json =
      RunCli({"--check", "-q", "--json", "--max-length", "70", "long.html"}, {.cwd = cwd.Path()});
  // JSON carries the title uncut.
  EXPECT_EQ(json.out,
            "{\"path\": \"long.html\", \"line\": 1, \"column\": 1, \"rule\": \"long\", "
            "\"title\": \"" +
                title + "\"}\n");
}

TEST(Check, SummaryAndStatusSayWhatWasFound) {
  const TempDir cwd;
  WriteSite(cwd);
  std::filesystem::create_directories(cwd / "clean");
  cwd.Write("clean/one.html", "<title>One</title>");
  cwd.Write("clean/two.html", "<title>Two</title>");
  std::filesystem::create_directories(cwd / "untitled");
  cwd.Write("untitled/x.html", "<p>");
  std::filesystem::create_directories(cwd / "broken");
  cwd.Write("broken/a.html", "<p>");
  // A directory with a page's name: it is met like a page, but reading it fails with EISDIR,
  // between two pages that can be read.
  std::filesystem::create_directory(cwd / "broken/b.html");
  cwd.Write("broken/c.html", "<p>");
  // The expected message holds the real path, so any symbolic link in the temporary directory's
  // path has to be resolved first.
  const std::string real_cwd = std::filesystem::canonical(cwd.Path()).string();
  const std::string of_b = OpenFailure(real_cwd + "/broken/b.html", EISDIR);
  // The last field is true just for the rows whose error output ends in a summary; quiet and
  // stopped runs have none. An unreadable page is not counted: a.html, c.html and the two clean
  // pages make 4. Status 2 for a failure outranks the 1 for findings, and a stopped run still
  // prints the findings that came before the failure.
  test::ExpectEachEnds(
      {
          {"no finding",
           {"--check", "clean"},
           0,
           "",
           "2 pages, 0 findings (0 missing, 0 empty, 0 duplicate, 0 long, 0 short)\n",
           true},
          {"findings",
           {"--check", "-r", "clean", "untitled"},
           1,
           "untitled/x.html: missing: no title element\n",
           "3 pages, 1 finding (1 missing, 0 empty, 0 duplicate, 0 long, 0 short)\n",
           true},
          {"quiet", {"--check", "-q", "clean"}, 0, "", "", false},
          {"a page that cannot be read, going on",
           {"--check", "--sort", "-k", "broken", "clean"},
           2,
           "broken/a.html: missing: no title element\nbroken/c.html: missing: no title element\n",
           of_b + "4 pages, 2 findings (2 missing, 0 empty, 0 duplicate, 0 long, 0 short)\n",
           true},
          {"a page that cannot be read ends the run",
           {"--check", "--sort", "broken", "clean"},
           2,
           "broken/a.html: missing: no title element\n",
           of_b,
           false},
          {"a directory that cannot be listed",
           {"--check", "-k", "missing", "clean"},
           2,
           "",
           test::ListingFailure("missing", ENOENT) +
               "2 pages, 0 findings (0 missing, 0 empty, 0 duplicate, 0 long, 0 short)\n",
           true},
      },
      cwd.Path());
}

TEST(Check, UsageErrors) {
  // A limit without --check, a limit of 0, and --check together with another mode.
  const std::vector<std::string> cases[] = {
      {"--max-length", "70", "."},
      {"--check", "--min-length", "0", "."},
      {"--check", "--files-without-title", "."},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    const Outcome outcome = RunCli(arguments);
    // 64 is EX_USAGE of sysexits.h, distinct from the 1 of findings and the 2 of failures.
    EXPECT_EQ(outcome.status, 64);
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
}  // namespace htmltitles::cli
