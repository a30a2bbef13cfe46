// One run of the parse command: list the HTML files of the directory that the window
// names, take each file's title and hand the titles to the window in listing order.
// The run touches its window only through ParseWindow and knows nothing of widgets.
#pragma once

#include <string_view>

#include "platform/file_system.h"
#include "text.h"
#include "read_threads.h"
#include "title_read_ahead.h"

namespace htmltitles {

// What a run needs of the window that started it.
class ParseWindow {
 public:
  virtual ~ParseWindow() = default;
  // The directory text exactly as the user typed it.
  virtual Text DirectoryText() = 0;
  virtual void ClearTitles() = 0;
  // Appends the title as a new last line, also when it is empty.
  virtual void AppendTitle(std::string_view title) = 0;
  // Shows a modal error box and returns once the user has dismissed it.
  virtual void ShowErrorBox(std::string_view message) = 0;
  // Asked before each listed file is read: true abandons the run there, as when the program
  // is told to end while a long run blocks it. Never, unless overridden.
  virtual bool RunAbandoned() { return false; }

  // The run's two reports, with what a window may show besides: the file's name as the
  // directory lists it, and the system's code of the listing's failed step (0 when that
  // step gave none). A window that shows no more than the title and the message need not
  // override them.
  virtual void AppendFileTitle(std::string_view name, std::string_view title) {
    static_cast<void>(name);
    AppendTitle(title);
  }
  virtual void ShowListingError(std::string_view message, int error) {
    static_cast<void>(error);
    ShowErrorBox(message);
  }
};

// The two moments a run offers for timing it: before anything else happens, and after
// a run that no exception has left. They do nothing unless overridden.
class ParseTimingPoints {
 public:
  virtual ~ParseTimingPoints() = default;
  virtual void StartParseTiming() {}
  virtual void ShowParseTime() {}
};

inline constexpr std::string_view kHtmlFileMask = "*.htm*";
inline constexpr std::string_view kListingErrorMessage = "An error occurred (BuildFileList).";

// Lists the directory and replaces the window's titles; a listing that fails shows the
// error box instead and leaves the titles as they were. A file that cannot be read ends
// the run with its exception, the titles appended so far staying. A run that the window
// abandons returns before its next file, the titles appended so far staying, without its end
// point. With more than one thread, that many workers read the files ahead while the window
// takes the titles in listing order, with the same outcome; with one, the files are read one
// after another on the caller's thread and no thread is started.
void RunParseCommand(ParseWindow& window, FileSystem& file_system, ParseTimingPoints& timing,
                     ReadThreads threads = FixedReadThreads(1));

}  // namespace htmltitles
