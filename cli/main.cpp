// htmltitles-cli: the title collection for the terminal. Run() is the one place where
// the outcomes of a run become exit statuses; SIGINT, SIGTERM or SIGHUP ends the process by
// that signal instead, unless the run was complete before it came (interrupt_signals.h).
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "cli/command_line.h"
#include "cli/finding_lines.h"
#include "cli/interrupt_signals.h"
#include "cli/operand_source.h"
#include "cli/terminal_window.h"
#include "cli/usage_text.h"
#include "core/failures/exception_text.h"
#include "core/platform/standard_output.h"
#include "core/platform/system_platform.h"
#include "core/run/paths_run.h"
#include "core/timing/locale_format_settings.h"
#include "core/timing/parse_timing.h"

#ifndef HTMLTITLES_VERSION
#error "the build defines HTMLTITLES_VERSION as the project's version"
#endif

namespace htmltitles::cli {
namespace {

enum ExitStatus : int {
  kDone = 0,
  kListingFailed = 1,
  kFound = 1,
  kRunFailed = 2,
  kUsageError = 64,
  kOutputFailed = 74,
};

int ReportRunError(TerminalWindow& window, std::string_view message) {
  try {
    // A check gives what it found in the pages read before the failure.
    window.EndSite();
    window.WriteErrorLine(MessageForDisplay(message));
  } catch (const OutputError&) {
    std::fprintf(stderr, "%s\n", MessageForDisplay(message).c_str());
  }
  return kRunFailed;
}

// The run's options, each layer's, as the command line gives them.
RunOptions OptionsOf(const CommandLine& command_line) {
  return {
      .listing = {.descend = command_line.recursive,
                  .follow_links = command_line.follow,
                  .sort_by_name = command_line.sort,
                  .excluded = command_line.exclude.empty()
                                  ? nullptr
                                  : std::make_shared<const ExcludedPaths>(command_line.exclude)},
      .reading = {.threads = command_line.threads != 0 ? FixedReadThreads(command_line.threads)
                                                       : DefaultReadThreads(),
                  .rule = command_line.check    ? TitleRule::kAsBrowserShowsWithPlace
                          : command_line.decode ? TitleRule::kAsBrowserShows
                                                : TitleRule::kFirstTitleLine},
      .failures =
          command_line.keep_going ? FileFailures::kReportAndGoOn : FileFailures::kEndTheRun};
}

std::optional<CheckLimits> CheckLimitsOf(const CommandLine& command_line) {
  if (!command_line.check) {
    return std::nullopt;
  }
  const auto limit = [](unsigned length) {
    return length != 0 ? std::optional<std::size_t>(length) : std::nullopt;
  };
  return CheckLimits{.most_length = limit(command_line.max_length),
                     .least_length = limit(command_line.min_length),
                     .listed_others = command_line.format.json ? kMostListedOthers : 0};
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
    int error = 0;
    if (!WriteAnswerOnStandardOutput(command_line.help ? std::string_view(kUsage)
                                                       : "htmltitles-cli " HTMLTITLES_VERSION "\n",
                                     error)) {
      std::fprintf(stderr, "htmltitles-cli: cannot write to standard output: %s\n",
                   std::strerror(error));
      return kOutputFailed;
    }
    return kDone;
  }

  // Error texts in the user's language; numbers are never formatted through the C locale.
  std::setlocale(LC_ALL, "");

  LocaleFormatSettings format_settings;
  ReadLocaleFormatSettings(format_settings);
  const SystemPlatform platform = MakeSystemPlatform();
  FileSystem& file_system = *platform.file_system;
  TerminalWindow window({.format = command_line.format,
                         .quiet = command_line.quiet,
                         .files_without_title = command_line.files_without_title,
                         .check = CheckLimitsOf(command_line)});
  ParseTiming timing(*platform.counter, window, format_settings);
  const RunOptions options = OptionsOf(command_line);
  try {
    CatchInterruptSignals();
    // What is held goes out before the list is waited for, so that each record leaves as
    // soon as its path has come and been read.
    const std::unique_ptr<OperandSource> source =
        MakeOperandSource(command_line, [&window] { window.Flush(); });
    if (RunPaths(window, file_system, *source, timing, options) == PathsRunEnd::kSourceFailed) {
      window.WriteErrorLine(source->Failure());
      return kRunFailed;
    }
  } catch (const OutputError& error) {
    if (error.Closed()) {
      return kDone;
    }
    std::fprintf(stderr, "htmltitles-cli: %s\n", error.what());
    return kOutputFailed;
  } catch (const std::exception&) {
    return ReportRunError(window, DescribeException(std::current_exception()).message);
  }
  if (command_line.check) {
    return window.FileFailed() || window.ListingFailed() ? kRunFailed
           : window.Found()                              ? kFound
                                                         : kDone;
  }
  return window.FileFailed() ? kRunFailed : window.ListingFailed() ? kListingFailed : kDone;
}

}  // namespace
}  // namespace htmltitles::cli

int main(int argc, char** argv) {
  const int status =
      htmltitles::cli::Run(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  // The parent learns of a signal that abandoned the run by the process's end.
  htmltitles::cli::EndIfAbandoned();
  return status;
}
