// Lists of paths (--files-from, --files0-from): each listed path gives what it gives as an
// operand, in every output mode and at every thread count; a list is read as it comes, so
// that from a pipe a record is written before the list ends; a list that cannot be read is
// named; and a list does not combine with operands or with the other kind of list.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace htmltitles::cli {
namespace {

using test::IsFollowedByTheTime;
using test::IsTimeLine;
using test::Joined;
using test::Outcome;
using test::RunCli;
using test::TempDir;

using Words = std::vector<std::string>;
using namespace std::string_literals;

// Standard error without the time line that ends it, whose digits differ from run to run.
std::string WithoutTheTime(const std::string& err) {
  const std::size_t start = err.rfind('\n', err.size() >= 2 ? err.size() - 2 : 0);
  const std::size_t line = start == std::string::npos ? 0 : start + 1;
  if (err.ends_with('\n') && IsTimeLine(err.substr(line, err.size() - line - 1), '.')) {
    return err.substr(0, line);
  }
  return err;
}

// A directory with a page of each kind that a list may name.
class FileLists : public ::testing::Test {
 protected:
  FileLists() {
    cwd_.Write("a.htm", "<title>A</title>");
    cwd_.Write("page.txt", "<title>Page</title>");
    cwd_.Write("untitled.htm", "<p>none</p>");
    cwd_.Write("new\nline.htm", "<title>New\tLine</title>");
    cwd_.Write("cr.htm\r", "<title>Carriage</title>");
    cwd_.Write("caf\xE9.htm", "<title>Caf&eacute;</title>");
    std::filesystem::create_directories(cwd_ / "site/sub");
    cwd_.Write("site/x.htm", "<title>X</title>");
    cwd_.Write("site/y.html", "<title>Y</title>");
    cwd_.Write("site/notes.txt", "<title>Notes</title>");
    cwd_.Write("site/sub/z.htm", "<title>Z</title>");
    const std::string fifo = cwd_ / "fifo.htm";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  }

  Outcome Run(const Words& arguments, int stdin_fd = -1) const {
    return RunCli(arguments, {.cwd = cwd_.Path(), .stdin_fd = stdin_fd});
  }

  TempDir cwd_;
};

TEST_F(FileLists, EachListedPathGivesWhatItGivesAsAnOperand) {
  struct Case {
    const char* name;
    const char* option;
    std::string list;
    Words operands;
    Words options{};
    bool from_stdin = false;
  };
  const Case cases[] = {
      {"lines", "--files-from", "a.htm\npage.txt\nsite\n", {"a.htm", "page.txt", "site"}},
      {"empty lines and no newline at the end",
       "--files-from",
       "\n\na.htm\n\nsite/\n\nuntitled.htm",
       {"a.htm", "site/", "untitled.htm"}},
      {"a carriage return is the name's",
       "--files-from",
       "cr.htm\r\na.htm\r\n",
       {"cr.htm\r", "a.htm\r"}},
      {"NUL records, a newline in a name, empty records",
       "--files0-from",
       "\0a.htm\0new\nline.htm\0\0site\0caf\xE9.htm\0"s,
       {"a.htm", "new\nline.htm", "site", "caf\xE9.htm"}},
      {"NUL records, no NUL at the end",
       "--files0-from",
       "site/sub\0page.txt"s,
       {"site/sub", "page.txt"}},
      {"a directory walked", "--files-from", "site\na.htm\n", {"site", "a.htm"}, {"-r"}},
      {"a missing path",
       "--files-from",
       "a.htm\nmissing\npage.txt\n",
       {"a.htm", "missing", "page.txt"}},
      {"a file that cannot be read",
       "--files-from",
       "a.htm\nfifo.htm\npage.txt\n",
       {"a.htm", "fifo.htm", "page.txt"}},
      {"standard input", "--files-from", "page.txt\nsite\n", {"page.txt", "site"}, {}, true},
      {"standard input, NUL records",
       "--files0-from",
       "new\nline.htm\0a.htm\0"s,
       {"new\nline.htm", "a.htm"},
       {},
       true},
  };
  const Words modes[] = {{},           {"-H"}, {"-0"},  {"--json"}, {"--files-without-title"},
                         {"--decode"}, {"-k"}, {"-Hk0"}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string list = cwd_.Write("list", row.list);
    for (const Words& mode : modes) {
      for (const char* threads : {"-j1", "-j8"}) {
        SCOPED_TRACE(testing::PrintToString(mode) + " " + threads);
        const Words options = Joined(Joined(row.options, mode), {threads});
        const Outcome expected = Run(Joined(options, Joined({"--"}, row.operands)));
        int in_fd = -1;
        Outcome listed;
        if (row.from_stdin) {
          in_fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
          ASSERT_GE(in_fd, 0) << std::strerror(errno);
          listed = Run(Joined(options, {row.option, "-"}), in_fd);
          close(in_fd);
        } else {
          listed = Run(Joined(options, {row.option, "list"}));
        }
        EXPECT_EQ(listed.status, expected.status);
        EXPECT_EQ(listed.out, expected.out);
        EXPECT_EQ(WithoutTheTime(listed.err), WithoutTheTime(expected.err));
      }
    }
  }
}

// Lists long enough that workers read far ahead of the caller, with files, directories, files
// that cannot be read and missing paths among them: at every thread count, with and without
// -k, what one thread gives for the same operands, failures in the same place with the same
// words.
TEST_F(FileLists, LongMixedListsGiveWhatOneThreadGivesForTheOperands) {
  std::filesystem::create_directory(cwd_ / "many");
  Words pages;
  for (int page = 0; page < 600; ++page) {
    const std::string name = "many/p" + std::to_string(page) + ".htm";
    cwd_.Write(name, "<title>Page " + std::to_string(page) + "</title>");
    pages.push_back(name);
  }
  // A title line longer than a worker reads at once, and one counted among the bytes ahead.
  cwd_.Write("long.htm", "<title>" + std::string(size_t{3} << 20, 'l') + "</title>");
  cwd_.Write("wide.htm", "<title>" + std::string(8 * 1024, 'w') + "</title>");
  const auto around = [&pages](const Words& middle) {
    Words paths(pages.begin(), pages.begin() + 300);
    paths.insert(paths.end(), middle.begin(), middle.end());
    paths.insert(paths.end(), pages.begin() + 300, pages.end());
    return paths;
  };
  struct Case {
    const char* name;
    Words paths;
  };
  const Case cases[] = {
      {"files", pages},
      {"directories among files", around({"site", "a.htm", "site/sub/", "."})},
      {"a file that cannot be read among files", around({"fifo.htm"})},
      {"a missing path among files", around({"missing/page.htm"})},
      {"long titles among files", around({"long.htm", "wide.htm", "long.htm"})},
      {"all of them",
       around({"wide.htm", "fifo.htm", "site", "missing", "long.htm", "fifo.htm", "a.htm"})},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::string list;
    for (const std::string& path : row.paths) {
      list += path + '\0';
    }
    cwd_.Write("list", list);
    for (const Words& mode : {Words{"-H"}, Words{"-Hk"}}) {
      const Outcome expected = Run(Joined(mode, Joined({"-j1", "--"}, row.paths)));
      for (const char* threads : {"-j1", "-j8"}) {
        SCOPED_TRACE(testing::PrintToString(mode) + " " + threads);
        const Outcome listed = Run(Joined(mode, {threads, "--files0-from", "list"}));
        EXPECT_EQ(listed.status, expected.status);
        EXPECT_EQ(listed.out, expected.out);
        EXPECT_EQ(WithoutTheTime(listed.err), WithoutTheTime(expected.err));
      }
    }
  }
}

// What the comparison above rests on: the listed paths are read, each as its operand is.
TEST_F(FileLists, ListedPathsAreReadAsOperandsAre) {
  cwd_.Write("list", "page.txt\0site\0new\nline.htm\0"s);
  const Outcome outcome = Run({"-H0", "--files0-from", "list"});
  EXPECT_EQ(outcome.status, 0);
  std::string expected("page.txt\tpage\0", 14);
  for (const std::string& name : test::EnumerationOrder(cwd_ / "site")) {
    if (name == "x.htm" || name == "y.html") {
      expected += "site/" + name + "\t" + name.substr(0, 1) + std::string(1, '\0');
    }
  }
  expected += "new\nline.htm\tnew\tline\0"s;
  EXPECT_EQ(outcome.out, expected);
  EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));

  cwd_.Write("empty", "\n\n");
  const Outcome empty = Run({"--files-from", "empty"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "") << "an empty list names no path, not the current directory";
  EXPECT_TRUE(IsFollowedByTheTime(empty.err, ""));
}

// A list that cannot be opened or read ends the run, -k or not, after the records so far.
TEST_F(FileLists, ListThatCannotBeReadEndsTheRunWithTwo) {
  cwd_.Write("nul in a line", "a.htm\npa\0ge.txt\n"s);
  cwd_.Write("too long", "a.htm\n" + std::string(200 * 1024, 'x') + "\n");
  struct Case {
    const char* name;
    Words arguments;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"missing",
       {"--files-from", "nothing"},
       "",
       "htmltitles-cli: cannot read the list 'nothing': No such file or directory\n"},
      {"missing, -k",
       {"-k", "--files0-from", "nothing"},
       "",
       "htmltitles-cli: cannot read the list 'nothing': No such file or directory\n"},
      {"a directory",
       {"--files-from", "site"},
       "",
       "htmltitles-cli: cannot read the list 'site': Is a directory\n"},
      {"a NUL byte in a line",
       {"-k", "--files-from", "nul in a line"},
       "a\n",
       "htmltitles-cli: cannot read the list 'nul in a line': line 2 holds a NUL byte; "
       "'--files0-from' reads paths that NUL ends\n"},
      {"a path longer than any",
       {"--files0-from", "too long"},
       "",
       "htmltitles-cli: cannot read the list 'too long': record 1 is longer than any path "
       "(131072 bytes)\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = Run(row.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, row.out);
    EXPECT_EQ(outcome.err, row.err) << "no time line";
  }
}

TEST_F(FileLists, ListBesideOperandsOrAnotherListIsWrongUsage) {
  struct Case {
    const char* name;
    Words arguments;
    std::string mentions;
  };
  const Case cases[] = {
      {"an operand", {"a.htm", "--files-from", "list"}, "extra operand 'a.htm'"},
      {"an operand after --", {"--files0-from=list", "--", "-"}, "extra operand '-'"},
      {"both kinds", {"--files-from=list", "--files0-from=list"}, "do not combine"},
      {"no file", {"--files0-from"}, "'--files0-from' needs"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = Run(row.arguments);
    EXPECT_EQ(outcome.status, 64);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("htmltitles-cli: ")) << outcome.err;
    EXPECT_NE(outcome.err.find(row.mentions), std::string::npos) << outcome.err;
  }
}

// From a pipe, the first path's record comes out while the list is still open: the driver
// writes what it holds before it waits for more of the list. A driver that held it would
// leave the read below waiting; the limit is far longer than the read takes, and the list is
// then finished all the same, so that the driver ends either way.
TEST_F(FileLists, RecordComesOutBeforeTheListEnds) {
  for (const char* threads : {"-j1", "-j8"}) {
    SCOPED_TRACE(threads);
    int list[2];
    int out[2];
    ASSERT_EQ(pipe2(list, O_CLOEXEC), 0) << std::strerror(errno);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0) << std::strerror(errno);
    const TempDir io;
    const int err_fd = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(err_fd, 0) << std::strerror(errno);
    int status = -1;
    std::thread driver([&] {
      status = test::Spawn({"-q", threads, "--files0-from", "-"}, out[1], err_fd,
                           {.cwd = cwd_.Path(), .stdin_fd = list[0]});
    });
    ASSERT_EQ(write(list[1], "a.htm\0", 6), 6);

    std::string first;
    pollfd readable{.fd = out[0], .events = POLLIN, .revents = 0};
    constexpr int kGenerousMs = 30'000;
    while (first.find('\n') == std::string::npos && poll(&readable, 1, kGenerousMs) > 0) {
      char buffer[256];
      const ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      first.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(first, "a\n") << "the first record, before the list ends";

    ASSERT_EQ(write(list[1], "page.txt\0", 9), 9);
    close(list[1]);
    driver.join();
    close(out[1]);
    close(list[0]);
    close(err_fd);
    std::string rest;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
      rest.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(first + rest, "a\npage\n");
  }
}

}  // namespace
}  // namespace htmltitles::cli
