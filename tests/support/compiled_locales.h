// Locales that a test compiles itself with localedef into a temporary directory, for
// LOCPATH to name, so that a test of the regional settings does not depend on which
// locales the machine has generated. localedef must be on PATH and find the locale
// sources and character maps it reads (the Debian package `locales`).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace htmltitles::test {

// What became of one localedef run.
struct LocaleBuild {
  enum class Result {
    kBuilt,
    // localedef, a locale source or a character map is missing: the test cannot run here.
    kUnavailable,
    // localedef ran with what it needs and still failed.
    kFailed,
  };
  Result result = Result::kFailed;
  // localedef's output, or why it could not be started.
  std::string message;
};

class CompiledLocales {
 public:
  // The directory for LOCPATH.
  const std::string& Path() const { return dir_.Path(); }

  // Compiles a locale source that localedef knows by name, such as "de_DE", with the
  // character map charmap, such as "UTF-8", into the locale name, such as "de_DE.UTF-8".
  LocaleBuild Compile(std::string_view source, std::string_view charmap, std::string_view name);

  // What a child process needs to run in the locale name from Path(): LOCPATH, LC_ALL
  // and LSAN_OPTIONS with the suppression below, as "NAME=value".
  std::vector<std::string> ChildVariables(std::string_view name) const;

  // Compiles a locale whose LC_NUMERIC has the decimal point decimal_point, written as
  // localedef symbols such as "<U066B>", and no grouping. Its other categories are those
  // of the POSIX and de_DE sources.
  LocaleBuild CompileWithDecimalPoint(std::string_view decimal_point, std::string_view charmap,
                                      std::string_view name);

 private:
  TempDir dir_;
};

// The LeakSanitizer suppression for reading locales through LOCPATH: glibc's newlocale
// (2.36 at least) keeps its copy of LOCPATH on every call while the variable is set. A test
// program that links this file has it as its default suppression. The frame is named
// argz_add_sep or __argz_add_sep depending on the symbols the machine has for libc, and
// a suppression matches any name that holds it.
inline constexpr const char* kLocpathLeakSuppression = "leak:argz_add_sep\n";

// Skips the running test when the build was unavailable and fails it when localedef
// failed; returns whether the locale is there, and the test ends when it is not.
bool RequireLocale(const LocaleBuild& build, std::string_view name);

}  // namespace htmltitles::test
