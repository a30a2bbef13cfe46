#include "core/run/parse_command.h"

#include <memory>
#include <optional>

#include "core/failures/file_reading.h"
#include "core/listing/file_listing.h"
#include "core/listing/listed_files.h"
#include "core/read_ahead/title_source.h"
#include "core/run/show_titles.h"

namespace htmltitles {
namespace {

// The listing's progress goes to the workers waiting for its names and to the window.
class ListingProgressToWindow final : public ListingProgress {
 public:
  ListingProgressToWindow(TitleSource& titles, ParseWindow& window)
      : titles_(titles), window_(window) {}
  void Listed(std::size_t count) override {
    titles_.Listed(count);
    window_.ListingGoesOn();
  }

 private:
  TitleSource& titles_;
  ParseWindow& window_;
};

}  // namespace

RunEnd ShowListingFailure(ParseWindow& window, int error, FileSystem& file_system) {
  if (window.RunAbandoned()) {
    return RunEnd::kAbandoned;
  }
  window.ShowErrorBox(kListingErrorMessage,
                      error != 0 ? SystemErrorText(error, file_system) : Text());
  return RunEnd::kListingFailed;
}

RunEnd RunParseCommand(ParseWindow& window, FileSystem& file_system, ParseTimingPoints& timing,
                       ReadThreads threads, FileFailures failures, TitleRule rule) {
  timing.StartParseTiming();
  RunEnd end = RunEnd::kDone;
  {
    auto files = std::make_shared<ListedFiles>();
    files->prefix = MakeDirectoryPrefix(window.DirectoryText(), file_system.Syntax());
    files->rule = rule;
    FileMaskMatcher masks[] = {FileMaskMatcher(kHtmlFileMask)};
    // The directory is closed here, once the run's reading is over, however it ends.
    const LetGoOfDirectory let_go(*files);
    // Workers may read the first names while the listing goes on; nothing reaches the window
    // before the listing has succeeded, and a listing that fails discards what they read.
    auto titles = std::make_unique<TitleSource>(TitleSource::BeforeListing{}, files, file_system,
                                                threads, failures != FileFailures::kReportAndGoOn);
    ListingProgressToWindow progress(*titles, window);
    if (BuildFileList(files->prefix, masks, kAttrAll, files->names, file_system, files->directory,
                      &progress)) {
      titles->ListingEnded();
      window.ClearTitles();
      if (!ShowEachTitle(window, *files, failures,
                         [&titles](std::size_t) { return titles->Next(); })) {
        return RunEnd::kAbandoned;
      }
    } else {
      titles.reset();
      const int error = files->directory.error;
      // The directory is let go before the box waits for the user.
      files->directory.search.reset();
      end = ShowListingFailure(window, error, file_system);
      if (end == RunEnd::kAbandoned) {
        return end;
      }
    }
  }
  timing.ShowParseTime();
  return end;
}

}  // namespace htmltitles
