// htmltitles-cli: the title collection for the terminal. Run() is the one place where
// the outcomes of a run become exit statuses; a run that SIGINT or SIGTERM interrupted ends
// the process by that signal instead.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <span>

#include "cli/command_line.h"
#include "cli/interrupt_signals.h"
#include "cli/terminal_window.h"
#include "cli/usage_text.h"
#include "core/exception_text.h"
#include "core/locale_format_settings.h"
#include "core/parse_command.h"
#include "core/parse_timing.h"
#include "core/system_platform.h"

#ifndef HTMLTITLES_VERSION
#error "the build defines HTMLTITLES_VERSION as the project's version"
#endif

namespace htmltitles::cli {
namespace {

enum ExitStatus : int {
  kDone = 0,
  kListingFailed = 1,
  kRunFailed = 2,
  kUsageError = 64,
  kOutputFailed = 74,
};

int ReportRunError(TerminalWindow& window, std::string_view message) {
  try {
    window.WriteErrorLine(MessageForDisplay(message));
  } catch (const OutputError&) {
    std::fprintf(stderr, "%s\n", MessageForDisplay(message).c_str());
  }
  return kRunFailed;
}

int Run(std::span<const char* const> arguments) {
  // A reader that goes away shows up as EPIPE on the next write, not as a signal; this
  // holds for the usage text too, which is written when the process exits.
  std::signal(SIGPIPE, SIG_IGN);

  const CommandLine command_line = ParseCommandLine(arguments);
  if (command_line.error) {
    std::fprintf(stderr, "htmltitles-cli: %s\nTry 'htmltitles-cli --help' for more information.\n",
                 command_line.error->c_str());
    return kUsageError;
  }
  if (command_line.help || command_line.version) {
    const char* text =
        command_line.help ? kUsage.c_str() : "htmltitles-cli " HTMLTITLES_VERSION "\n";
    if (std::fputs(text, stdout) == EOF || std::fflush(stdout) != 0) {
      return errno == EPIPE ? kDone : kOutputFailed;
    }
    return kDone;
  }

  // Error texts in the user's language; numbers are never formatted through the C locale.
  std::setlocale(LC_ALL, "");

  LocaleFormatSettings format_settings;
  ReadLocaleFormatSettings(format_settings);
  const SystemPlatform platform = MakeSystemPlatform();
  TerminalWindow window(command_line.DirectoryToRead(),
                        {.format = command_line.format, .quiet = command_line.quiet});
  ParseTiming timing(*platform.counter, window, format_settings);
  RunEnd end = RunEnd::kDone;
  try {
    const InterruptSignals interrupt_signals;
    end = RunParseCommand(
        window, *platform.file_system, timing,
        command_line.threads != 0 ? FixedReadThreads(command_line.threads) : DefaultReadThreads());
    window.Flush();
  } catch (const OutputError& error) {
    if (error.Closed()) {
      return kDone;
    }
    std::fprintf(stderr, "htmltitles-cli: %s\n", error.what());
    return kOutputFailed;
  } catch (const std::exception&) {
    return ReportRunError(window, DescribeException(std::current_exception()).message);
  }
  return end == RunEnd::kListingFailed ? kListingFailed : kDone;
}

}  // namespace
}  // namespace htmltitles::cli

int main(int argc, char** argv) {
  const int status =
      htmltitles::cli::Run(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  // What the run held is written by now; the parent learns of the signal by the process's end.
  if (const int signal = htmltitles::cli::InterruptingSignal(); signal != 0) {
    htmltitles::cli::EndBySignal(signal);
  }
  return status;
}
