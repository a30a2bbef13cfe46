/*
 * Builds glibc locales for tests by running localedef as a child process and sorting the outcome
 * into built, unavailable or failed. Compile does the run: it spawns localedef with a filtered
 * environment, collects its output in a log in the temporary directory, and judges the exit status
 * together with what lies on disk. CompileWithDecimalPoint generates a source text and hands its
 * path to Compile. RequireLocale turns an outcome into a skip or a failure of the running test,
 * while ChildVariables supplies the settings with which another process reads the finished
 * locales.
 */
#include "tests/support/compiled_locales.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

namespace htmltitles::test {
namespace {

// The test's environment without its locale variables, and LC_ALL=C so that localedef
// speaks English: its messages tell a missing source from a real failure.
std::vector<std::string> LocaledefEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    // "LC_" stands without "=" to catch the whole family, LC_NUMERIC as well as LC_ALL; the others
    // are matched as full names.
    if (!variable.starts_with("LC_") && !variable.starts_with("LANG=") &&
        !variable.starts_with("LANGUAGE=") && !variable.starts_with("LOCPATH=")) {
      environment.emplace_back(variable);
    }
  }
  environment.emplace_back("LC_ALL=C");
  return environment;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The messages with which localedef says that something it reads is not installed.
bool SaysSomethingIsMissing(std::string_view output) {
  return output.find("cannot open locale definition file") != std::string_view::npos ||
         (output.find("character map file") != std::string_view::npos &&
          output.find("not found") != std::string_view::npos);
}

}  // namespace

LocaleBuild CompiledLocales::Compile(std::string_view source, std::string_view charmap,
                                     std::string_view name) {
  // The slash in this path makes localedef write a directory there instead of adding to the
  // system's locale archive.
  const std::string output = dir_ / name;
  const std::string log = dir_ / ("localedef-" + std::string(name) + ".log");
  std::vector<std::string> arguments = {"localedef",          "-i",  std::string(source), "-f",
                                        std::string(charmap), output};
  std::vector<char*> argv;
  // argv and envp only point into the strings of arguments and environment, so those vectors must
  // stay unchanged until the spawn.
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> environment = LocaledefEnvironment();
  std::vector<char*> envp;
  for (std::string& variable : environment) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in order: standard output must already be the log when standard error is made
  // a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawn_error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself and does not report through errno.
  if (spawn_error != 0) {
    return {
        spawn_error == ENOENT ? LocaleBuild::Result::kUnavailable : LocaleBuild::Result::kFailed,
        std::string("cannot start localedef from PATH: ") + std::strerror(spawn_error)};
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    // A signal handled during the wait interrupts waitpid without the child having ended, so only
    // other errors give up.
    if (errno != EINTR) {
      return {LocaleBuild::Result::kFailed, std::string("waitpid failed: ") + std::strerror(errno)};
    }
  }
  // The result starts as kFailed, so the paths below that set nothing report a failure.
  LocaleBuild build;
  build.message = ReadAll(log);
  if (!WIFEXITED(wait_status)) {
    build.message += "localedef was killed by signal " + std::to_string(WTERMSIG(wait_status));
    return build;
  }
  // 1 means that localedef issued warnings but wrote the locale.
  const int status = WEXITSTATUS(wait_status);
  std::error_code ignored;
  // The status alone is not enough: LC_NUMERIC must exist too. The error_code overload makes a
  // failed lookup count as absent instead of throwing.
  if ((status == 0 || status == 1) && std::filesystem::exists(output + "/LC_NUMERIC", ignored)) {
    build.result = LocaleBuild::Result::kBuilt;
  } else if (SaysSomethingIsMissing(build.message)) {
    build.result = LocaleBuild::Result::kUnavailable;
  } else {
    build.message += "localedef exited with status " + std::to_string(status);
  }
  return build;
}

std::vector<std::string> CompiledLocales::ChildVariables(std::string_view name) const {
  // LeakSanitizer takes suppressions from a file, hence the write; print_suppressions=0 keeps its
  // list of matches out of the child's output.
  const std::string suppressions = dir_.Write("leak-suppressions", kLocpathLeakSuppression);
  return {"LOCPATH=" + Path(), "LC_ALL=" + std::string(name),
          "LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions};
}

LocaleBuild CompiledLocales::CompileWithDecimalPoint(std::string_view decimal_point,
                                                     std::string_view charmap,
                                                     std::string_view name) {
  // With "/" as escape character and "%" for comments, the source does not use the defaults,
  // backslash and "#".
  std::string text = "comment_char %\nescape_char /\n";
  // The categories that need no further sources from POSIX, the others from de_DE.
  for (const char* category : {"LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_TIME", "LC_MESSAGES"}) {
    text += std::string(category) + "\ncopy \"POSIX\"\nEND " + category + "\n";
  }
  for (const char* category : {"LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                               "LC_MEASUREMENT", "LC_IDENTIFICATION"}) {
    text += std::string(category) + "\ncopy \"de_DE\"\nEND " + category + "\n";
  }
  // For "<U066B>" this gives the line decimal_point "<U066B>"; grouping -1 means that digits are
  // not grouped.
  text += "LC_NUMERIC\ndecimal_point \"" + std::string(decimal_point) +
          "\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
  // A path, so that localedef reads this file rather than looking the name up.
  const std::string source = dir_.Write(std::string(name) + ".source", text);
  return Compile(source, charmap, name);
}

bool RequireLocale(const LocaleBuild& build, std::string_view name) {
  // GTEST_SKIP and FAIL return from the function they are used in.
  switch (build.result) {
    case LocaleBuild::Result::kBuilt:
      return true;
    case LocaleBuild::Result::kUnavailable:
      // The lambda absorbs the macro's bare return, which a function returning bool could not
      // contain. Neither return leaves the test body, so the caller has to return on false.
      [&] {
        GTEST_SKIP() << "cannot compile the locale " << name
                     << ": localedef or the locale sources and character maps are missing "
                        "(Debian package `locales`)\n"
                     << build.message;
      }();
      return false;
    case LocaleBuild::Result::kFailed:
      break;
  }
  [&] { FAIL() << "localedef could not compile " << name << ":\n" << build.message; }();
  return false;
}

}  // namespace htmltitles::test

// The LeakSanitizer runtime looks this hook up by its unmangled name, hence extern "C". It covers
// the test program itself; children get the same text through LSAN_OPTIONS.
extern "C" const char* __lsan_default_suppressions() {
  return htmltitles::test::kLocpathLeakSuppression;
}
