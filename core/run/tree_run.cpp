#include "core/run/tree_run.h"

#include <memory>
#include <vector>

#include "core/listing/file_listing.h"
#include "core/read_ahead/tree_walk.h"
#include "core/run/show_titles.h"

namespace htmltitles {
namespace {

// The top directory alone, in the order asked for, read as a one-directory run reads it.
RunEnd RunOneDirectory(TreeWindow& window, FileSystem& file_system, const TreeOptions& options) {
  if (window.RunAbandoned()) {
    return RunEnd::kAbandoned;
  }
  window.EnterDirectory({});
  auto files = std::make_shared<ListedFiles>();
  files->prefix = MakeDirectoryPrefix(window.DirectoryText(), file_system.Syntax());
  int error = 0;
  std::unique_ptr<DirectorySearch> search = file_system.OpenSearch(files->prefix, false, error);
  std::vector<Subdirectory> none;
  if (!search || !ListTreeDirectory(*search, options, *files, none, error)) {
    search.reset();
    return ShowListingFailure(window, error, file_system);
  }
  files->directory.search = std::move(search);
  const LetGoOfDirectory let_go(*files);
  return ShowTitles(window, files, file_system, options.threads, options.failures)
             ? RunEnd::kDone
             : RunEnd::kAbandoned;
}

}  // namespace

RunEnd RunTree(TreeWindow& window, FileSystem& file_system, const TreeOptions& options) {
  if (!options.descend) {
    return RunOneDirectory(window, file_system, options);
  }
  TreeWalk walk(file_system, window.DirectoryText(), options);
  bool listing_failed = false;
  TreeWalk::Directory directory;
  for (;;) {
    if (window.RunAbandoned()) {
      return RunEnd::kAbandoned;
    }
    if (!walk.NextDirectory(directory)) {
      break;
    }
    window.EnterDirectory(directory.below);
    switch (directory.kind) {
      case TreeWalk::Directory::Kind::kLoop:
        window.ReportLoop(directory.below);
        continue;
      case TreeWalk::Directory::Kind::kCannotList:
        if (ShowListingFailure(window, directory.error, file_system) == RunEnd::kAbandoned) {
          return RunEnd::kAbandoned;
        }
        listing_failed = true;
        if (options.failures != FileFailures::kReportAndGoOn) {
          return RunEnd::kListingFailed;
        }
        continue;
      case TreeWalk::Directory::Kind::kListed:
        break;
    }
    const ListedFiles& files = *directory.files;
    if (!ShowEachTitle(window, files, options.failures, [&](std::size_t index) {
          return files.TitleOf(walk.NextFile(), index, file_system);
        })) {
      return RunEnd::kAbandoned;
    }
  }
  return listing_failed ? RunEnd::kListingFailed : RunEnd::kDone;
}

}  // namespace htmltitles
