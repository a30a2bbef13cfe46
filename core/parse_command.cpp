#include "parse_command.h"

#include <memory>
#include <optional>

#include "file_listing.h"
#include "file_reading.h"
#include "listed_files.h"
#include "show_titles.h"

namespace htmltitles {

void ShowListingFailure(ParseWindow& window, int error, FileSystem& file_system) {
  window.ShowErrorBox(kListingErrorMessage,
                      error != 0 ? SystemErrorText(error, file_system) : Text());
}

RunEnd RunParseCommand(ParseWindow& window, FileSystem& file_system, ParseTimingPoints& timing,
                       ReadThreads threads, FileFailures failures) {
  timing.StartParseTiming();
  RunEnd end = RunEnd::kDone;
  {
    auto files = std::make_shared<ListedFiles>();
    files->prefix = MakeDirectoryPrefix(window.DirectoryText(), file_system.Syntax());
    Text pattern = files->prefix;
    pattern += kHtmlFileMask;
    // The directory is closed here, once the run's reading is over, however it ends.
    const LetGoOfDirectory let_go(*files);
    if (BuildFileList(pattern, kAttrAll, files->names, file_system, files->directory)) {
      window.ClearTitles();
      if (!ShowTitles(window, files, file_system, threads, failures)) {
        return RunEnd::kAbandoned;
      }
    } else {
      const int error = files->directory.error;
      // The directory is let go before the box waits for the user.
      files->directory.search.reset();
      ShowListingFailure(window, error, file_system);
      end = RunEnd::kListingFailed;
    }
  }
  timing.ShowParseTime();
  return end;
}

}  // namespace htmltitles
