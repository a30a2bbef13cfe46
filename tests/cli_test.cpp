// htmltitles-cli end to end: the built driver runs over real directories with its
// standard output and error in files (or a pipe whose reader is gone), and the test
// compares the bytes it wrote and its exit status. Each run gets LC_ALL=C unless it says
// otherwise, so that the system's error texts are the English ones that strerror gives
// here. The time line that ends a run's standard error cannot be known to the digit; it is
// matched by its shape.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "core/exception_text.h"
#include "support/compiled_locales.h"
#include "support/temp_dir.h"

extern char** environ;

namespace htmltitles::cli {
namespace {

using test::CompiledLocales;
using test::EnumerationOrder;
using test::RequireLocale;
using test::TempDir;

struct Outcome {
  // The exit status, or 128 plus the signal that killed the driver.
  int status = -1;
  std::string out;
  std::string err;
};

// The locale variables of a run as "NAME=value", and what goes with them. The test's own
// locale variables are never passed on, nor those that the run sets itself.
using LocaleVariables = std::vector<std::string>;
const LocaleVariables kCLocale = {"LC_ALL=C"};

std::vector<std::string> ChildEnvironment(const LocaleVariables& locale) {
  const auto set_by_the_run = [&locale](std::string_view variable) {
    for (const std::string& own : locale) {
      if (variable.substr(0, variable.find('=') + 1) == own.substr(0, own.find('=') + 1)) {
        return true;
      }
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    if (!variable.starts_with("LC_") && !variable.starts_with("LANG=") &&
        !variable.starts_with("LANGUAGE=") && !variable.starts_with("LOCPATH=") &&
        !set_by_the_run(variable)) {
      environment.emplace_back(variable);
    }
  }
  environment.insert(environment.end(), locale.begin(), locale.end());
  return environment;
}

// Starts the driver with the given standard output and error and waits for it. The child
// gets SIGPIPE at its default, whatever the test inherited, so that only the driver itself
// can keep a vanished reader from killing it.
int Spawn(const std::vector<std::string>& arguments, const std::string& cwd, int out_fd, int err_fd,
          const LocaleVariables& locale = kCLocale) {
  const std::vector<std::string> environment = ChildEnvironment(locale);
  std::vector<char*> argv = {const_cast<char*>(HTMLTITLES_CLI)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);

  const int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) {
    ADD_FAILURE() << "cannot open /dev/null: " << std::strerror(errno);
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if ((!cwd.empty() && chdir(cwd.c_str()) != 0) || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in_fd);
  if (pid < 0) {
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    return -1;
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(wait_status)) {
    return WEXITSTATUS(wait_status);
  }
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int OpenForOutput(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// Runs the driver, in cwd when it is not empty, with its output in files.
Outcome RunCli(const std::vector<std::string>& arguments, const std::string& cwd = "",
               const LocaleVariables& locale = kCLocale) {
  const TempDir io;
  const int out_fd = OpenForOutput(io / "out");
  const int err_fd = OpenForOutput(io / "err");
  Outcome outcome;
  if (out_fd < 0 || err_fd < 0) {
    ADD_FAILURE() << "cannot create the output files";
  } else {
    outcome.status = Spawn(arguments, cwd, out_fd, err_fd, locale);
  }
  close(out_fd);
  close(err_fd);
  outcome.out = ReadAll(io / "out");
  outcome.err = ReadAll(io / "err");
  return outcome;
}

// Runs the driver with standard output on out_fd and its standard error in a file.
Outcome RunCliWithOutput(const std::vector<std::string>& arguments, int out_fd) {
  const TempDir io;
  const int err_fd = OpenForOutput(io / "err");
  Outcome outcome;
  if (err_fd < 0) {
    ADD_FAILURE() << "cannot create the error file";
    return outcome;
  }
  outcome.status = Spawn(arguments, "", out_fd, err_fd);
  close(err_fd);
  outcome.err = ReadAll(io / "err");
  return outcome;
}

// Runs the driver with standard output a pipe that nobody reads: its read end is closed
// before the driver writes anything.
Outcome RunCliIntoClosedPipe(const std::vector<std::string>& arguments) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2 failed: " << std::strerror(errno);
    return {};
  }
  close(pipe_fds[0]);
  const Outcome outcome = RunCliWithOutput(arguments, pipe_fds[1]);
  close(pipe_fds[1]);
  return outcome;
}

// The driver's output for the directory: each name's line, in the directory's order,
// up to (not including) the name stop.
std::string LinesInDirectoryOrder(const std::string& directory,
                                  const std::map<std::string, std::string>& line_of_name,
                                  std::string_view stop = {}) {
  std::string out;
  for (const std::string& name : EnumerationOrder(directory)) {
    if (name == stop) {
      break;
    }
    if (const auto found = line_of_name.find(name); found != line_of_name.end()) {
      out += found->second;
    }
  }
  return out;
}

std::string OpenFailure(const std::string& path, int error) {
  return "Datei " + path + " kann nicht geöffnet werden. " + std::strerror(error) + ".\n";
}

// Whether the line is a time as the driver shows it: "Parsing time: ", the seconds as
// "%g" writes them with the separator (digits, maybe a fraction, maybe an exponent of at
// least three digits), " seconds.".
bool IsTimeLine(const std::string& line, char separator) {
  const std::regex time("Parsing time: [0-9]+([" + std::string(1, separator) +
                        "][0-9]+)?(E-?[0-9]{3,})? seconds\\.");
  return std::regex_match(line, time);
}

// Standard error is exactly `before` followed by one time line.
::testing::AssertionResult IsFollowedByTheTime(const std::string& err, const std::string& before,
                                               char separator = '.') {
  if (!err.starts_with(before)) {
    return ::testing::AssertionFailure()
           << "standard error does not begin with \"" << before << "\": \"" << err << "\"";
  }
  std::string last = err.substr(before.size());
  if (!last.ends_with('\n') || last.find('\n') != last.size() - 1) {
    return ::testing::AssertionFailure()
           << "not one line after \"" << before << "\": \"" << last << "\"";
  }
  last.pop_back();
  if (!IsTimeLine(last, separator)) {
    return ::testing::AssertionFailure()
           << "not a time line with the separator '" << separator << "': \"" << last << "\"";
  }
  return ::testing::AssertionSuccess();
}

TEST(Cli, PrintsEachTitleAsItsBytesInDirectoryOrder) {
  const TempDir site;
  site.Write("upper.htm", "<HTML><HEAD><TITLE>  Welcome HOME  </TITLE></HEAD>\r\n");
  site.Write("latin1.html", "<title>Caf\xC9 M\xDCNCHEN \xFF</title>\n");
  site.Write("utf8.htm",
             "<title>Gr\xC3\xBC\xC3\x9F"
             "e</title>\n");
  site.Write("empty.HTM", "<title>   </title>\n");
  site.Write("untitled.htm", "<h1>Nothing</h1>\n");
  site.Write("tab.htm.bak", "<title>\tBackup\t</title>\n");
  site.Write("notes.txt", "<title>Not listed</title>\n");
  // The lines are keyed by file name because the order in which the directory lists its files is
  // not known beforehand. Names left out must print nothing: untitled.htm has no title and
  // notes.txt is not listed, while tab.htm.bak is. An empty title still gives an empty line.
  // Without --decode only ASCII letters are lowered, so the bytes C9 and DC stay as they are.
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

TEST(Cli, DirectoryArgumentIsTakenAsItsBytes) {
  struct Case {
    const char* name;
    const char* directory;  // made inside the test's directory, which is the driver's cwd
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"plain relative", "site", {"site"}},
      {"trailing slash", "site", {"site/"}},
      {"high bytes and a trailing blank", "d\xE9 ", {"d\xE9 "}},
      {"name with a dash after --", "-dir", {"--", "-dir"}},
      {"lone dash", "-", {"-"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const TempDir cwd;
    std::filesystem::create_directory(cwd / row.directory);
    cwd.Write(std::string(row.directory) + "/a.htm", "<title>A</title>");

    const Outcome outcome = RunCli(row.arguments, cwd.Path());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "a\n");
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
  }
}

TEST(Cli, DirectoryThatCannotBeListedExitsWithOne) {
  const TempDir dir;
  const std::string file = dir.Write("plain.htm", "<title>a file, not a directory</title>");
  const std::string missing = dir / "missing";
  for (const std::string& argument : {missing, missing + "/", file}) {
    SCOPED_TRACE(argument);
    const Outcome outcome = RunCli({argument});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, "An error occurred (BuildFileList).\n"));
  }
}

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
  // The expected lines stop where sub.htm stands in the listing. The order in which the files were
  // written above says nothing about that place, so the number of titles printed may differ
  // between file systems.
  EXPECT_EQ(outcome.out, LinesInDirectoryOrder(site.Path(), lines, "sub.htm"));
  EXPECT_EQ(outcome.err, OpenFailure(site / "sub.htm", EISDIR));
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
         return std::string("An error occurred (BuildFileList).\n");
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
  if (!RequireLocale(locales.Compile("de_DE", "UTF-8", "de_DE.UTF-8"), "de_DE.UTF-8")) {
    return;
  }
  const TempDir site;
  site.Write("a.htm", "<title>A</title>");
  const Outcome outcome = RunCli({site.Path()}, "", locales.ChildVariables("de_DE.UTF-8"));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "a\n");
  // The seconds are unknown: the pattern takes a whole number too, but never a period.
  EXPECT_TRUE(IsFollowedByTheTime(outcome.err, "", ','));
}

TEST(TimeLinePattern, TakesOnlyAGeneralNumberWithTheGivenSeparator) {
  struct Case {
    const char* line;
    char separator;
    bool matches;
  };
  // Other tests rely on this pattern for standard error, so it is tested by itself. It wants
  // digits on both sides of a separator and an exponent of three digits: 2E-010 passes, 1.5E-5 and
  // "1." do not. The line end is not part of the line, so a text that still has one is refused.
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
  const std::string up_and_back = "../" + real_cwd.filename().string() + "/site";
  for (const std::string& argument :
       {std::string("site"), std::string("./site/"), std::string("site/../site//"), up_and_back}) {
    SCOPED_TRACE(argument);
    const Outcome outcome = RunCli({argument}, cwd.Path());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, expected);
  }
}

TEST(Cli, FifoEndsTheRunWithoutWaitingForAWriter) {
  const TempDir site;
  const std::string fifo = site / "x.htm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);

  const Outcome outcome = RunCli({site.Path()});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  const std::string start = "Datei " + fifo + " kann nicht geöffnet werden. ";
  EXPECT_TRUE(outcome.err.starts_with(start) && outcome.err.ends_with(".\n")) << outcome.err;
  // The period and the line end after the fixed text are 2 bytes. Anything longer than that proves
  // that a reason from the system stands between them.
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
  const Case cases[] = {
      {"long help", {"--help"}, 0, kUsage, ""},
      {"short help", {"-h"}, 0, kUsage, ""},
      {"help wins over a directory", {"/nonexistent", "--help"}, 0, kUsage, ""},
      {"unknown option", {"-x"}, 64, "", "'-x'"},
      {"unknown option after a directory", {"/", "--bogus"}, 64, "", "'--bogus'"},
      {"two directories", {"/", "/srv"}, 64, "", "'/srv'"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = RunCli(row.arguments);
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, row.out);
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
  // Each title line has 39 bytes besides the page number, which makes 127890 bytes for the 3000
  // pages.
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
    const Outcome outcome = RunCliIntoClosedPipe(row.arguments);
    // A reader that has gone away counts neither as an error nor as an end by signal: the status
    // is 0 and not even the time line is written. The help, which is printed without reading any
    // site, has to behave the same.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(Cli, TitlesThatCannotBeWrittenExitWithSeventyFour) {
  const TempDir site;
  site.Write("a.htm", "<title>A</title>");
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) {
    GTEST_SKIP() << "no /dev/full";
  }
  const Outcome outcome = RunCliWithOutput({site.Path()}, full);
  close(full);
  EXPECT_EQ(outcome.status, 74);
  EXPECT_EQ(outcome.err, std::string("htmltitles-cli: cannot write to standard output: ") +
                             std::strerror(ENOSPC) + "\n");
}

TEST(MessageForDisplay, AppendsAPeriodWhenTheLastByteSortsAfterIt) {
  struct Case {
    const char* name;
    std::string_view message;
    std::string_view shown;
  };
  const Case cases[] = {
      {"letter", "Is a directory", "Is a directory."},
      {"slash, the byte right after the period", "path/", "path/."},
      {"digit", "error 5", "error 5."},
      {"high byte", "Zu gro\xDF", "Zu gro\xDF."},
      {"period", "Done.", "Done."},
      {"dash, the byte right before the period", "path-", "path-"},
      {"blank", "message ", "message "},
      {"empty", "", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MessageForDisplay(row.message), row.shown);
  }
}

}  // namespace
}  // namespace htmltitles::cli
