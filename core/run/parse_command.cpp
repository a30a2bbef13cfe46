#include "core/run/parse_command.h"

#include "core/failures/file_reading.h"
#include "core/listing/file_listing.h"
#include "core/listing/file_masks.h"
#include "core/listing/tree_listing.h"
#include "core/read_ahead/tree_walk.h"
#include "core/run/show_titles.h"

namespace htmltitles {
namespace {

// The listing's progress goes to the window.
class ListingProgressToWindow final : public ListingProgress {
 public:
  explicit ListingProgressToWindow(ParseWindow& window) : window_(window) {}
  void Listed(std::size_t) override { window_.ListingGoesOn(); }

 private:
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
                       ReadThreads threads, FileFailures failures, TitleRule rule,
                       const ExcludedPaths* excluded) {
  timing.StartParseTiming();
  RunEnd end = RunEnd::kDone;
  int listing_error = 0;
  {
    FileMaskMatcher masks[] = {FileMaskMatcher(kHtmlFileMask)};
    ListingProgressToWindow progress(window);
    const RunOptions options{.listing = {.descend = false},
                             .reading = {.threads = threads, .rule = rule},
                             .failures = failures};
    // The walk's one directory: workers may read the first names while the listing goes on;
    // nothing reaches the window before the listing has succeeded, and a listing that fails
    // discards what they read. The directory is closed on this thread however the run ends.
    TreeWalk walk(file_system, window.DirectoryText(), options,
                  TreeWalk::ByMasks{masks, &progress, excluded});
    TreeWalk::Directory directory;
    walk.NextDirectory(directory);
    if (directory.kind == TreeWalk::Directory::Kind::kListed) {
      window.ClearTitles();
      const ListedFiles& files = *directory.files;
      if (!ShowEachTitle(window, files, failures, file_system,
                         [&](std::size_t) { return walk.NextFile(); })) {
        return RunEnd::kAbandoned;
      }
      // The walk is over: its workers end with it.
      walk.NextDirectory(directory);
    } else {
      end = RunEnd::kListingFailed;
      listing_error = directory.error;
    }
  }
  if (end == RunEnd::kListingFailed) {
    // The directory is let go before the box waits for the user.
    end = ShowListingFailure(window, listing_error, file_system);
    if (end == RunEnd::kAbandoned) {
      return end;
    }
  }
  timing.ShowParseTime();
  return end;
}

}  // namespace htmltitles
