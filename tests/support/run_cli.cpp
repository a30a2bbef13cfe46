/*
 * Runs the driver as a child process and hands back its status and what it wrote. Start prepares
 * the environment, forks and executes; the public runners differ in where standard output goes and
 * in what they wait for before sending a signal. One deadline, taken before the start, covers a
 * run's waits, and a child that passes it is killed, reaped and reported as a test failure.
 * Captured files are read only after the wait for the child has returned. The remaining functions
 * build the messages tests expect and check the time line.
 */
#include "tests/support/run_cli.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/support/driver_seams.h"
#include "tests/support/temp_dir.h"

#ifndef HTMLTITLES_CLI
#error "the build defines HTMLTITLES_CLI as the path of the driver"
#endif
#ifndef HTMLTITLES_DRIVER_SEAMS
#error "the build defines HTMLTITLES_DRIVER_SEAMS as the path of the seams library"
#endif

extern char** environ;

namespace htmltitles::test {
namespace {

std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  const LocaleVariables& locale = options.locale;
  const auto set_by_the_run = [&locale](std::string_view variable) {
    for (const std::string& own : locale) {
      // Compares names with their equals sign, so "TZ=" does not match "TZDIR=". An entry without
      // the sign yields an empty text, since npos + 1 is 0, and matches no "NAME=value".
      if (variable.substr(0, variable.find('=') + 1) == own.substr(0, own.find('=') + 1)) {
        return true;
      }
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    // An inherited variable that the run also sets is dropped rather than left beside the new one,
    // as a lookup in the child could find the earlier of two entries.
    if (!variable.starts_with("LC_") && !variable.starts_with("LANG=") &&
        !variable.starts_with("LANGUAGE=") && !variable.starts_with("LOCPATH=") &&
        !set_by_the_run(variable)) {
      environment.emplace_back(variable);
    }
  }
  environment.insert(environment.end(), locale.begin(), locale.end());
  if (!options.seams.empty()) {
    environment.insert(environment.end(), options.seams.begin(), options.seams.end());
    environment.emplace_back("LD_PRELOAD=" HTMLTITLES_DRIVER_SEAMS);
    // AddressSanitizer wants its runtime to come first of the libraries, and the seams library,
    // built without it, comes before.
    constexpr std::string_view kOptions = "ASAN_OPTIONS=";
    // Searches the finished list, so options from the test's environment or from the run are kept
    // and extended: "ASAN_OPTIONS=a=1" becomes "ASAN_OPTIONS=a=1:verify_asan_link_order=0".
    const auto asan = std::find_if(environment.begin(), environment.end(),
                                   [&](const std::string& v) { return v.starts_with(kOptions); });
    if (asan == environment.end()) {
      environment.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");
    } else {
      *asan += ":verify_asan_link_order=0";
    }
  }
  return environment;
}

// Clearing the supplementary groups needs privilege as well, so it also precedes setuid. The chain
// stops at the first refusal, which can leave the process partly changed; callers run this in a
// forked child that exits on false.
bool BecomeUser(const Credentials& credentials) {
  // The group first: once the user is changed, the right to change it is gone.
  return setgroups(0, nullptr) == 0 && setgid(credentials.group) == 0 &&
         setuid(credentials.user) == 0;
}

// Sets the soft and the hard limit of the resource to bytes, when given; false when the
// system refuses.
bool Limit(int resource, const std::optional<std::uint64_t>& bytes) {
  if (!bytes) {
    return true;
  }
  // With the hard limit lowered too, a driver without privilege cannot raise its soft limit again.
  const rlimit limit{*bytes, *bytes};
  return setrlimit(resource, &limit) == 0;
}

using Deadline = std::chrono::steady_clock::time_point;

// Kills the child that is still running at its deadline and fails the test.
void KillLate(pid_t pid, std::chrono::seconds limit) {
  // Only sends the signal: the child stays a zombie until the caller reaps it with waitpid.
  kill(pid, SIGKILL);
  ADD_FAILURE() << "the driver was still running after " << limit.count() << " s and was killed";
}

// Waits for the child until the deadline, then kills it. The wait polls, with pauses
// that grow from a tenth of a millisecond, so that short runs are not slowed down.
int WaitWithLimit(pid_t pid, Deadline deadline, std::chrono::seconds limit) {
  long pause_ns = 100'000;
  int wait_status = 0;
  for (;;) {
    // Gives 0 while the child runs. Asking before looking at the clock means that a child already
    // finished at the deadline keeps its real status.
    const pid_t done = waitpid(pid, &wait_status, WNOHANG);
    if (done == pid) {
      break;
    }
    if (done < 0 && errno != EINTR) {
      ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
      return -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      KillLate(pid, limit);
      // SIGKILL cannot be caught, so this wait may block. The status it collects is not used: a
      // late run is reported as 128 + 9 = 137.
      while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
      }
      return 128 + SIGKILL;
    }
    const timespec pause{0, pause_ns};
    nanosleep(&pause, nullptr);
    // The pauses run 0.1, 0.2, 0.4 ms and so on up to 6.4 ms, then stay at 10 ms, which bounds how
    // late the end of a long run is noticed.
    pause_ns = std::min(pause_ns * 2, 10'000'000L);
  }
  if (WIFEXITED(wait_status)) {
    return WEXITSTATUS(wait_status);
  }
  // A driver ended by SIGTERM gives 128 + 15 = 143, the same number as one that exits with 143
  // itself.
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
}

int OpenForOutput(const std::string& path) {
  // Close-on-exec keeps this descriptor out of the driver; the copies that dup2 makes on 1 and 2
  // do not inherit the flag and stay open.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// Waits until fd can be read or has reached its end; false at the deadline.
bool AwaitInput(int fd, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so less than a millisecond left counts as the deadline. It also
    // keeps a negative timeout, which means waiting for ever, from reaching poll.
    if (left.count() <= 0) {
      return false;
    }
    pollfd input{fd, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left.count()));
    // A hang-up counts as ready too, which is how the end of a pipe gets here; the read that
    // follows then returns 0.
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      ADD_FAILURE() << "poll failed: " << std::strerror(errno);
      return false;
    }
  }
}

// Whether the child has ended, without reaping it.
bool HasEnded(pid_t pid) {
  // Zeroed because waitid also returns 0 when no child has ended; si_pid then tells the two apart.
  // WNOWAIT leaves the status for the later waitpid.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Waits until the file at path exists; false once the child has ended or at the deadline.
bool AwaitFile(const std::string& path, pid_t pid, Deadline deadline) {
  long pause_ns = 100'000;
  while (access(path.c_str(), F_OK) != 0) {
    // Watching the child as well avoids sitting out the whole time limit when it ends without
    // creating the file.
    if (HasEnded(pid) || std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    const timespec pause{0, pause_ns};
    nanosleep(&pause, nullptr);
    pause_ns = std::min(pause_ns * 2, 10'000'000L);
  }
  return true;
}

// Sends the signal and waits for the child to end by kEndAfterSignal, or by the deadline.
int SignalAndWait(pid_t pid, int signal, Deadline deadline) {
  kill(pid, signal);
  // The earlier limit wins: a signal sent 55 s into a run of 60 s leaves the driver 5 s, not 10.
  return WaitWithLimit(pid, std::min(deadline, std::chrono::steady_clock::now() + kEndAfterSignal),
                       kEndAfterSignal);
}

// Starts the driver and returns its process id, or -1.
pid_t Start(const std::vector<std::string>& arguments, int out_fd, int err_fd,
            const RunOptions& options) {
  // argv and envp hold bare pointers into the arguments and this vector, so both must live until
  // execve. Building them before the fork spares the child from allocating memory, which could
  // hang if another thread held the allocator's lock at the fork.
  const std::vector<std::string> environment = ChildEnvironment(options);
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

  const int in_fd =
      options.stdin_fd >= 0 ? options.stdin_fd : open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) {
    ADD_FAILURE() << "cannot open /dev/null: " << std::strerror(errno);
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &default_action, nullptr);
    // Set after the default for SIGPIPE, so a test that lists SIGPIPE among the ignored signals
    // gets it ignored.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : options.ignored_signals) {
      sigaction(signal, &ignore, nullptr);
    }
    // The signal mask survives execve, so a signal blocked in the test would otherwise stay
    // pending in the driver.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The directory must be entered before it is removed. As rmdir resolves the path from the new
    // current directory, remove_cwd needs an absolute cwd.
    if ((!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) ||
        (options.remove_cwd && rmdir(options.cwd.c_str()) != 0) || dup2(in_fd, 0) < 0 ||
        dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) {
      _exit(126);
    }
    // Limits come before the change of user, as raising a hard limit may need the privilege that
    // the change gives up.
    if (!Limit(RLIMIT_AS, options.address_space_limit) ||
        !Limit(RLIMIT_STACK, options.stack_limit)) {
      _exit(126);
    }
    // Last before execve, so the steps above run with the test's rights, while the right to
    // execute the driver is checked for the new user.
    if (options.credentials && !BecomeUser(*options.credentials)) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. 127 marks that, 126 a failed preparation, and _exit keeps
    // the child from flushing its copy of the test's buffered output.
    _exit(127);
  }
  // Only the /dev/null opened here is closed; a descriptor from the options remains the caller's.
  if (in_fd != options.stdin_fd) {
    close(in_fd);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
  }
  return pid;
}

}  // namespace

int Spawn(const std::vector<std::string>& arguments, int out_fd, int err_fd,
          const RunOptions& options) {
  const Deadline deadline = std::chrono::steady_clock::now() + options.time_limit;
  const pid_t pid = Start(arguments, out_fd, err_fd, options);
  return pid < 0 ? -1 : WaitWithLimit(pid, deadline, options.time_limit);
}

Outcome RunCli(const std::vector<std::string>& arguments, const RunOptions& options) {
  const TempDir io;
  const int out_fd = OpenForOutput(io / "out");
  const int err_fd = OpenForOutput(io / "err");
  Outcome outcome;
  if (out_fd < 0 || err_fd < 0) {
    ADD_FAILURE() << "cannot create the output files";
  } else {
    outcome.status = Spawn(arguments, out_fd, err_fd, options);
  }
  close(out_fd);
  close(err_fd);
  outcome.out = ReadAll(io / "out");
  outcome.err = ReadAll(io / "err");
  return outcome;
}

// The caller keeps out_fd and has to close it. What the driver writes there is not collected, so
// Outcome::out stays empty.
Outcome RunCliWithOutput(const std::vector<std::string>& arguments, int out_fd) {
  const TempDir io;
  const int err_fd = OpenForOutput(io / "err");
  Outcome outcome;
  if (err_fd < 0) {
    ADD_FAILURE() << "cannot create the error file";
    return outcome;
  }
  outcome.status = Spawn(arguments, out_fd, err_fd);
  close(err_fd);
  outcome.err = ReadAll(io / "err");
  return outcome;
}

Outcome RunCliIntoClosedPipe(const std::vector<std::string>& arguments) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2 failed: " << std::strerror(errno);
    return {};
  }
  // Closed before the fork, so no process holds a read end and the first write raises SIGPIPE. A
  // driver that leaves it at its default ends with 128 + 13 = 141.
  close(pipe_fds[0]);
  const Outcome outcome = RunCliWithOutput(arguments, pipe_fds[1]);
  close(pipe_fds[1]);
  return outcome;
}

Outcome RunCliSignalledWhileWriting(const std::vector<std::string>& arguments, int signal,
                                    const RunOptions& options) {
  const TempDir io;
  const int err_fd = OpenForOutput(io / "err");
  int pipe_fds[2];
  if (err_fd < 0 || pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot create the error file or the pipe: " << std::strerror(errno);
    if (err_fd >= 0) {
      close(err_fd);
    }
    return {};
  }
  // The smallest pipe the system gives (a page); where it refuses, the default is larger.
  fcntl(pipe_fds[1], F_SETPIPE_SZ, 1);
  const Deadline deadline = std::chrono::steady_clock::now() + options.time_limit;
  Outcome outcome;
  const pid_t pid = Start(arguments, pipe_fds[1], err_fd, options);
  // The test's own write end has to go: while it is open, the pipe never reports its end and the
  // reading below would last until the deadline.
  close(pipe_fds[1]);
  close(err_fd);
  if (pid >= 0) {
    bool in_time = AwaitInput(pipe_fds[0], deadline);
    if (in_time) {
      // If the driver ended without writing, the wait above returns for the end of the pipe. The
      // signal then meets an unreaped child, whose process id cannot have been reused.
      kill(pid, signal);
    }
    while (in_time) {
      char buffer[1 << 16];
      const ssize_t count = read(pipe_fds[0], buffer, sizeof buffer);
      if (count == 0) {
        break;
      }
      if (count > 0) {
        outcome.out.append(buffer, static_cast<std::size_t>(count));
      } else if (errno != EINTR) {
        ADD_FAILURE() << "read failed: " << std::strerror(errno);
        break;
      }
      // Each read follows a successful wait, so a silent driver cannot block the test beyond its
      // deadline.
      in_time = AwaitInput(pipe_fds[0], deadline);
    }
    if (in_time) {
      // The end of the pipe only shows that standard output is closed; the process may still be
      // running, so its exit is awaited separately.
      outcome.status = WaitWithLimit(pid, deadline, options.time_limit);
    } else {
      KillLate(pid, options.time_limit);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      outcome.status = 128 + SIGKILL;
    }
  }
  close(pipe_fds[0]);
  outcome.err = ReadAll(io / "err");
  return outcome;
}

Outcome RunCliIntoUnreadPipe(const std::vector<std::string>& arguments, std::optional<int> signal,
                             const RunOptions& options) {
  const TempDir io;
  const int err_fd = OpenForOutput(io / "err");
  int pipe_fds[2];
  if (err_fd < 0 || pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot create the error file or the pipe: " << std::strerror(errno);
    if (err_fd >= 0) {
      close(err_fd);
    }
    return {};
  }
  fcntl(pipe_fds[1], F_SETPIPE_SZ, 1);
  const Deadline deadline = std::chrono::steady_clock::now() + options.time_limit;
  Outcome outcome;
  const pid_t pid = Start(arguments, pipe_fds[1], err_fd, options);
  close(pipe_fds[1]);
  close(err_fd);
  if (pid >= 0) {
    // The read end stays open but unread during the run, so a full pipe blocks the driver instead
    // of raising SIGPIPE. If nothing arrives in time, no signal is sent and the other branch kills
    // the driver.
    if (signal && AwaitInput(pipe_fds[0], deadline)) {
      outcome.status = SignalAndWait(pid, *signal, deadline);
    } else {
      outcome.status = WaitWithLimit(pid, deadline, options.time_limit);
    }
  }
  // The driver has ended, so the pipe has no writer left and a read gives its end.
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = read(pipe_fds[0], buffer, sizeof buffer);
    if (count > 0) {
      outcome.out.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  outcome.err = ReadAll(io / "err");
  return outcome;
}

Outcome RunCliSignalledWhenStalled(const std::vector<std::string>& arguments,
                                   const std::string& stalled_name, int signal,
                                   const RunOptions& options) {
  const TempDir io;
  const std::string cue = io / "stalled";
  // A copy, since the caller's options are const. Adding seams also makes ChildEnvironment preload
  // the library.
  RunOptions stalled = options;
  stalled.seams.push_back(Seam(kStallReadingOf, stalled_name));
  stalled.seams.push_back(Seam(kStallCue, cue));
  const int out_fd = OpenForOutput(io / "out");
  const int err_fd = OpenForOutput(io / "err");
  Outcome outcome;
  if (out_fd < 0 || err_fd < 0) {
    ADD_FAILURE() << "cannot create the output files";
  } else {
    const Deadline deadline = std::chrono::steady_clock::now() + options.time_limit;
    const pid_t pid = Start(arguments, out_fd, err_fd, stalled);
    if (pid >= 0) {
      if (AwaitFile(cue, pid, deadline)) {
        outcome.status = SignalAndWait(pid, signal, deadline);
      } else {
        ADD_FAILURE() << "the driver ended or ran out of time without a stalled read";
        // No signal is sent here, but the child must still be reaped and its status kept.
        outcome.status = WaitWithLimit(pid, deadline, options.time_limit);
      }
    }
  }
  close(out_fd);
  close(err_fd);
  outcome.out = ReadAll(io / "out");
  outcome.err = ReadAll(io / "err");
  return outcome;
}

std::optional<std::string> WhyNotRunnableAs(const Credentials& credentials) {
  // Tried in a child because a process that gives up its user cannot take it back. The exit code
  // carries the answer: 0 runnable, 1 change refused, 2 driver not executable.
  const pid_t pid = fork();
  if (pid == 0) {
    if (!BecomeUser(credentials)) {
      _exit(1);
    }
    // access checks the real user and group, which setuid and setgid have also changed for a
    // privileged process.
    _exit(access(HTMLTITLES_CLI, X_OK) == 0 ? 0 : 2);
  }
  if (pid < 0) {
    return std::string("fork failed: ") + std::strerror(errno);
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      return std::string("waitpid failed: ") + std::strerror(errno);
    }
  }
  const std::string who =
      "uid " + std::to_string(credentials.user) + ", gid " + std::to_string(credentials.group);
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) == 1) {
    return "this process cannot change to " + who;
  }
  if (WEXITSTATUS(wait_status) == 2) {
    return who + " may not execute " + std::string(HTMLTITLES_CLI);
  }
  return std::nullopt;
}

std::string ReadAll(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LinesInDirectoryOrder(const std::string& directory,
                                  const std::map<std::string, std::string>& line_of_name,
                                  std::string_view stop) {
  std::string out;
  for (const std::string& name : EnumerationOrder(directory)) {
    // Tested before the lookup, so stop works even without a line of its own. For the order c, a,
    // b and stop "b", the result is the lines of c and a; names missing from the map are skipped.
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

std::string ListingFailure(const std::string& directory, int error) {
  return "An error occurred (BuildFileList).\nhtmltitles-cli: cannot list '" + directory +
         "': " + std::strerror(error) + "\n";
}

bool IsTimeLine(const std::string& line, char separator) {
  // In brackets the dot stands for itself. With '.', "0.015" and "1.5E-005" match, but "1.5e-05"
  // does not, having a small e and two digits.
  const std::regex time("Parsing time: [0-9]+([" + std::string(1, separator) +
                        "][0-9]+)?(E-?[0-9]{3,})? seconds\\.");
  return std::regex_match(line, time);
}

::testing::AssertionResult IsFollowedByTheTime(const std::string& err, const std::string& before,
                                               char separator) {
  if (!err.starts_with(before)) {
    return ::testing::AssertionFailure()
           << "standard error does not begin with \"" << before << "\": \"" << err << "\"";
  }
  std::string last = err.substr(before.size());
  // The first newline must be the last character, which rules out a second line. Empty text fails
  // the first test, so size() - 1 is not computed for it.
  if (!last.ends_with('\n') || last.find('\n') != last.size() - 1) {
    return ::testing::AssertionFailure()
           << "not one line after \"" << before << "\": \"" << last << "\"";
  }
  // IsTimeLine matches the whole text, so the newline has to go first.
  last.pop_back();
  if (!IsTimeLine(last, separator)) {
    return ::testing::AssertionFailure()
           << "not a time line with the separator '" << separator << "': \"" << last << "\"";
  }
  return ::testing::AssertionSuccess();
}

void ExpectEachEnds(const std::vector<EndingCase>& cases, const std::string& cwd) {
  for (const EndingCase& row : cases) {
    // Names the row in its failures; EXPECT checks do not stop the loop, so later rows still run.
    SCOPED_TRACE(row.name);
    const Outcome outcome = RunCli(row.arguments, {.cwd = cwd});
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, row.out);
    if (row.time_shown) {
      EXPECT_TRUE(IsFollowedByTheTime(outcome.err, row.err)) << outcome.err;
    } else {
      EXPECT_EQ(outcome.err, row.err);
    }
  }
}

}  // namespace htmltitles::test
