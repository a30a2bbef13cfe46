// Runs the built driver as a child process for end-to-end tests: its standard output and
// error in files (or on a descriptor the test gives), its exit status, a time limit after
// which it is killed and the test fails, and, where a test asks, limits on its memory or
// another user, or the seams of driver_seams.h. Each run gets LC_ALL=C unless it says
// otherwise, so that the system's error texts are the English ones that strerror gives here.
// The build gives run_cli.cpp the driver's path as HTMLTITLES_CLI and the seams library's as
// HTMLTITLES_DRIVER_SEAMS.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/sanitizers.h"

namespace htmltitles::test {

struct Outcome {
  // The exit status, or 128 plus the signal that ended the driver.
  int status = -1;
  std::string out;
  std::string err;
};

// The locale variables of a run as "NAME=value", and what goes with them. The test's own
// locale variables are never passed on, nor those that the run sets itself.
using LocaleVariables = std::vector<std::string>;
inline const LocaleVariables kCLocale = {"LC_ALL=C"};

struct Credentials {
  uid_t user = 0;
  gid_t group = 0;
};

struct RunOptions {
  // The driver's current directory; the test's when empty.
  std::string cwd{};
  // The current directory, which must be empty, is removed once the driver is in it and
  // before it starts, as a directory removed while it is read.
  bool remove_cwd = false;
  LocaleVariables locale = kCLocale;
  // RLIMIT_AS of the driver in bytes, when set.
  std::optional<std::uint64_t> address_space_limit{};
  // RLIMIT_STACK of the driver in bytes, when set: the C library sizes the stack of every
  // thread the driver starts by it.
  std::optional<std::uint64_t> stack_limit{};
  // The user and group the driver runs as (with no supplementary groups), when set.
  std::optional<Credentials> credentials{};
  // A driver still running after this long is killed and the test fails.
  std::chrono::seconds time_limit{60};
  // Signals the driver starts with ignored, as a shell starts a background job.
  std::vector<int> ignored_signals{};
  // The driver's standard input, which stays the test's; /dev/null when -1.
  int stdin_fd = -1;
  // Settings of the seams library ("NAME=value", see driver_seams.h); with any, the library
  // is preloaded into the driver.
  std::vector<std::string> seams{};
};

// How long a driver that is sent a signal may take to end before it is killed and the test
// fails: far longer than it takes, as a test of it is a check that it does end.
inline constexpr std::chrono::seconds kEndAfterSignal{10};

// Starts the driver with the given standard output and error and waits for it; returns
// what Outcome::status holds. The child gets SIGPIPE at its default, whatever the test
// inherited, so that only the driver itself can keep a vanished reader from killing it.
int Spawn(const std::vector<std::string>& arguments, int out_fd, int err_fd,
          const RunOptions& options = {});

// Runs the driver with its output in files.
Outcome RunCli(const std::vector<std::string>& arguments, const RunOptions& options = {});

// The arguments, then more.
inline std::vector<std::string> Joined(std::vector<std::string> arguments,
                                       const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Runs the driver with standard output on out_fd and its standard error in a file.
Outcome RunCliWithOutput(const std::vector<std::string>& arguments, int out_fd);

// Runs the driver with standard output a pipe that nobody reads: its read end is closed
// before the driver writes anything.
Outcome RunCliIntoClosedPipe(const std::vector<std::string>& arguments);

// Runs the driver with standard output a pipe, as small as the system allows, that is left
// unread until the driver has written to it: then the signal is sent, and the pipe is read to
// its end. A driver with more to write than the pipe and its own buffer hold is still
// running, blocked on the pipe, when the signal comes.
Outcome RunCliSignalledWhileWriting(const std::vector<std::string>& arguments, int signal,
                                    const RunOptions& options = {});

// Runs the driver with standard output a pipe, as small as the system allows, that nobody
// reads while the driver runs. With a signal, the signal is sent once the driver has written
// to the pipe, and so it comes while the driver is blocked on the full pipe or about to be.
// The driver must end by itself (within kEndAfterSignal of the signal); then what the pipe
// holds is read.
Outcome RunCliIntoUnreadPipe(const std::vector<std::string>& arguments, std::optional<int> signal,
                             const RunOptions& options = {});

// Runs the driver with its output in files, with a read of each file named stalled_name
// waiting for ever (driver_seams.h); the signal is sent once a read waits.
Outcome RunCliSignalledWhenStalled(const std::vector<std::string>& arguments,
                                   const std::string& stalled_name, int signal,
                                   const RunOptions& options = {});

// Why the driver cannot be run as the given user here (changing to it fails, or it may not
// execute the driver); nothing when it can.
std::optional<std::string> WhyNotRunnableAs(const Credentials& credentials);

// Whether the driver is built with AddressSanitizer, whose shadow memory needs far more
// address space than any useful RLIMIT_AS allows. It is built as the tests are.
constexpr bool DriverUsesAddressSanitizer() {
  return kAddressSanitizer;
}

std::string ReadAll(const std::string& path);

// The driver's output for the directory: each name's line, in the directory's order,
// up to (not including) the name stop.
std::string LinesInDirectoryOrder(const std::string& directory,
                                  const std::map<std::string, std::string>& line_of_name,
                                  std::string_view stop = {});

// The line the driver writes when the file at path cannot be opened with the error code.
std::string OpenFailure(const std::string& path, int error);

// The two lines the driver writes when the directory, as given, cannot be listed with the
// error code.
std::string ListingFailure(const std::string& directory, int error);

// Whether the line is a time as the driver shows it: "Parsing time: ", the seconds as
// "%g" writes them with the separator (digits, maybe a fraction, maybe an exponent of at
// least three digits), " seconds.".
bool IsTimeLine(const std::string& line, char separator);

// Standard error is exactly `before` followed by one time line.
::testing::AssertionResult IsFollowedByTheTime(const std::string& err, const std::string& before,
                                               char separator = '.');

// A run and how it ends: its status, its standard output, and its standard error before the
// time line, or all of it where no time line follows.
struct EndingCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string out;
  std::string err;
  bool time_shown;
};

// Runs each case in cwd and checks how it ends.
void ExpectEachEnds(const std::vector<EndingCase>& cases, const std::string& cwd);

}  // namespace htmltitles::test
