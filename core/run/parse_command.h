// One run of the parse command: list the HTML files of the directory that the window
// names, take each file's title and hand the titles to the window in listing order.
// The run touches its window only through ParseWindow and knows nothing of widgets.
#pragma once

#include <optional>
#include <string_view>

#include "core/listing/file_masks.h"
#include "core/platform/file_system.h"
#include "core/read_ahead/thread_counts.h"
#include "core/run/run_options.h"
#include "core/text.h"
#include "core/title/title_place.h"
#include "core/title/title_rule.h"

namespace htmltitles {

// What a run needs of the window that started it: what the run reads, what it shows, and
// whether to go on.
class ParseWindow {
 public:
  virtual ~ParseWindow() = default;
  // The directory text exactly as the user typed it.
  virtual Text DirectoryText() = 0;
  virtual void ClearTitles() = 0;
  // Appends the title as a new last line, also when it is empty; name is its file's name as
  // the directory lists it, for a window that shows more than the title.
  virtual void AppendTitle(std::string_view name, std::string_view title) = 0;
  // Shows a modal error box and returns once the user has dismissed it; reason is the
  // system's text for the listing's failed step, empty when that gave none.
  virtual void ShowErrorBox(std::string_view message, std::string_view reason) = 0;
  // Asked before each listed file is read, and before the error box of a listing that
  // failed: true abandons the run there, as when the program is told to end or the window
  // is closed while a long run blocks it. Never, unless overridden.
  virtual bool RunAbandoned() { return false; }
  // Told every few dozen names while the listing goes on, before RunAbandoned is first asked:
  // a window that keeps itself painted through a long run does so here too. Nothing, unless
  // overridden.
  virtual void ListingGoesOn() {}
  // A file without a title line, for a window that lists those. Nothing, unless overridden.
  virtual void NoteUntitled(std::string_view name) { static_cast<void>(name); }
  // A listed file's title, or nothing without a title line, with the file's path as the run
  // names it (ListedFiles::PathOf), for a window that shows paths, and where the title
  // begins, for a run that looks (TitleRule::kAsBrowserShowsWithPlace): AppendTitle or
  // NoteUntitled, unless overridden.
  virtual void ShowListedFile(std::string_view name, std::string_view path,
                              const std::optional<Text>& title, const TitlePlace& place) {
    static_cast<void>(path);
    static_cast<void>(place);
    if (title) {
      AppendTitle(name, *title);
    } else {
      NoteUntitled(name);
    }
  }
  // The message of a file that cannot be read, in a run that goes on after it
  // (FileFailures::kReportAndGoOn). Nothing, unless overridden.
  virtual void ReportFileFailure(std::string_view message) { static_cast<void>(message); }
};

// The two moments a run offers for timing it: before anything else happens, and after
// a run that no exception has left. They do nothing unless overridden.
class ParseTimingPoints {
 public:
  virtual ~ParseTimingPoints() = default;
  virtual void StartParseTiming() {}
  virtual void ShowParseTime() {}
};

inline constexpr std::string_view kListingErrorMessage = "An error occurred (BuildFileList).";

// How a run that no exception left ended.
enum class RunEnd { kDone, kListingFailed, kAbandoned };

// Shows the error box of a listing that failed, with the system's text for error, none for 0,
// and gives kListingFailed; a run that the window abandoned while it listed (closed meanwhile)
// shows nothing and gives kAbandoned.
RunEnd ShowListingFailure(ParseWindow& window, int error, FileSystem& file_system);

// Lists the directory and replaces the window's titles; a listing that fails shows the
// error box instead, unless the run was abandoned meanwhile, and leaves the titles as they
// were. A file that cannot be read ends the run with its exception, the titles appended so
// far staying. A run that the window abandons returns before its next file, the titles
// appended so far staying, without its end point. The run's shape: the listing (the names
// and the directory held open), then a source of the files' outcomes in listing order, then
// the window. With more than one thread, workers read the files ahead of the window, with
// the same outcome; with one, the files are read one after another on the caller's thread
// and no thread is started. The names that excluded, where given, leaves out are not listed.
RunEnd RunParseCommand(ParseWindow& window, FileSystem& file_system, ParseTimingPoints& timing,
                       ReadThreads threads = FixedReadThreads(1),
                       FileFailures failures = FileFailures::kEndTheRun,
                       TitleRule rule = TitleRule::kFirstTitleLine,
                       const ExcludedPaths* excluded = nullptr);

}  // namespace htmltitles
