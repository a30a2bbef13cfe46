#include "parse_command.h"

#include <memory>
#include <optional>

#include "exceptions.h"
#include "file_listing.h"
#include "file_reading.h"
#include "listed_files.h"
#include "title_source.h"

namespace htmltitles {
namespace {

// Appends the title of every listed file, in listing order. False when the window abandoned
// the run before its last file.
bool AppendTitles(ParseWindow& window, const std::shared_ptr<const ListedFiles>& files,
                  FileSystem& file_system, ReadThreads threads, FileFailures failures) {
  const bool go_on = failures == FileFailures::kReportAndGoOn;
  TitleSource titles(files, file_system, threads, !go_on);
  for (std::size_t index = 0; index < files->Count(); ++index) {
    if (window.RunAbandoned()) {
      return false;
    }
    std::optional<Text> title;
    try {
      title = titles.Next();
    } catch (const EStreamError& failure) {
      if (!go_on) {
        throw;
      }
      window.ReportFileFailure(failure.Message());
      continue;
    }
    if (title) {
      window.AppendTitle(files->names[index], *title);
    } else {
      window.NoteUntitled(files->names[index]);
    }
  }
  return true;
}

// Closes the listed directory on the way out, on the caller's thread.
class LetGoOfDirectory {
 public:
  explicit LetGoOfDirectory(ListedFiles& files) : files_(files) {}
  ~LetGoOfDirectory() { files_.directory.search.reset(); }
  LetGoOfDirectory(const LetGoOfDirectory&) = delete;
  LetGoOfDirectory& operator=(const LetGoOfDirectory&) = delete;

 private:
  ListedFiles& files_;
};

}  // namespace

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
      if (!AppendTitles(window, files, file_system, threads, failures)) {
        return RunEnd::kAbandoned;
      }
    } else {
      const int error = files->directory.error;
      // The directory is let go before the box waits for the user.
      files->directory.search.reset();
      window.ShowErrorBox(kListingErrorMessage,
                          error != 0 ? SystemErrorText(error, file_system) : Text());
      end = RunEnd::kListingFailed;
    }
  }
  timing.ShowParseTime();
  return end;
}

}  // namespace htmltitles
