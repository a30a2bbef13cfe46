#include "tree_run.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "file_listing.h"
#include "file_reading.h"
#include "listed_files.h"
#include "show_titles.h"

namespace htmltitles {
namespace {

// Below this many files a directory is read on the caller's thread: over Debian's installed
// documentation (7,500 titles in 1,900 directories) starting threads for each directory of
// 64 files and more made the run 1.5 times as slow as one thread, and from 1,024 on it was as
// fast. Reading ahead across directories is what would make a tree's run faster.
constexpr std::size_t kFilesForThreads = 1024;

// The directories above one, for finding a loop of symbolic links.
struct Ancestor {
  DirectoryIdentity identity;
  std::shared_ptr<const Ancestor> parent;
};

// A directory still to be walked: the entry name of an open parent, or the top.
struct Pending {
  std::shared_ptr<const DirectorySearch> parent;
  Text name;
  Text below;
  std::shared_ptr<const Ancestor> ancestors;
  bool through_link = false;
};

bool IsBelow(const std::shared_ptr<const Ancestor>& ancestors, const DirectoryIdentity& identity) {
  for (const Ancestor* at = ancestors.get(); at != nullptr; at = at->parent.get()) {
    if (at->identity == identity) {
      return true;
    }
  }
  return false;
}

// A subdirectory to walk: its name and whether a symbolic link leads to it.
using Subdirectory = std::pair<Text, bool>;

// Sorts the files by name, keeping each one's listing type beside it.
void SortByName(ListedFiles& files) {
  std::vector<std::size_t> order(files.Count());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&files](std::size_t a, std::size_t b) { return files.names[a] < files.names[b]; });
  TStringList names;
  std::vector<bool> regular;
  for (const std::size_t index : order) {
    names.Add(files.names[index]);
    regular.push_back(files.directory.regular_files[index]);
  }
  files.names = std::move(names);
  files.directory.regular_files = std::move(regular);
}

// Enumerates the search's directory into the files to read and the subdirectories to walk.
// False with error set when an enumeration step fails, or the first finds nothing.
bool ListDirectory(DirectorySearch& search, const TreeOptions& options, ListedFiles& files,
                   std::vector<Subdirectory>& subdirectories, int& error) {
  FileMaskMatcher html(kHtmlFileMask);
  DirectoryEntry entry;
  DirectorySearch::Step step = search.Next(entry, error);
  if (step != DirectorySearch::Step::kEntry) {
    return false;
  }
  for (; step == DirectorySearch::Step::kEntry; step = search.Next(entry, error)) {
    if (entry.name == "." || entry.name == "..") {
      continue;
    }
    if (options.descend) {
      if ((entry.attributes & kAttrDirectory) != 0) {
        subdirectories.emplace_back(Text(entry.name), false);
        continue;
      }
      if (entry.symbolic_link && search.LeadsToDirectory(entry.name)) {
        if (options.follow_links) {
          subdirectories.emplace_back(Text(entry.name), true);
        }
        continue;
      }
    }
    if (html.Matches(entry.name)) {
      files.names.Add(entry.name);
      files.directory.regular_files.push_back(entry.regular_file);
    }
  }
  if (step == DirectorySearch::Step::kFailed) {
    return false;
  }
  if (options.sort_by_name) {
    SortByName(files);
    std::sort(subdirectories.begin(), subdirectories.end());
  }
  return true;
}

}  // namespace

RunEnd RunTree(TreeWindow& window, FileSystem& file_system, const TreeOptions& options) {
  const Text top = MakeDirectoryPrefix(window.DirectoryText(), file_system.Syntax());
  bool listing_failed = false;
  std::vector<Pending> pending;
  pending.push_back({});
  while (!pending.empty()) {
    if (window.RunAbandoned()) {
      return RunEnd::kAbandoned;
    }
    Pending next = std::move(pending.back());
    pending.pop_back();
    window.EnterDirectory(next.below);

    int error = 0;
    std::unique_ptr<DirectorySearch> search =
        next.parent ? next.parent->OpenSubdirectory(next.name, next.through_link, error)
                    : file_system.OpenSearch(top, options.descend, error);
    next.parent.reset();
    DirectoryIdentity identity;
    if (search && options.follow_links) {
      identity = search->Identity();
      if (next.through_link && IsBelow(next.ancestors, identity)) {
        window.ReportLoop(next.below);
        continue;
      }
    }
    auto files = std::make_shared<ListedFiles>();
    files->prefix = top + next.below;
    std::vector<Subdirectory> subdirectories;
    if (!search || !ListDirectory(*search, options, *files, subdirectories, error)) {
      search.reset();
      listing_failed = true;
      window.ShowErrorBox(kListingErrorMessage,
                          error != 0 ? SystemErrorText(error, file_system) : Text());
      if (options.failures == FileFailures::kReportAndGoOn) {
        continue;
      }
      return RunEnd::kListingFailed;
    }
    files->directory.search = std::move(search);
    std::shared_ptr<const DirectorySearch> held;
    {
      const LetGoOfDirectory let_go(*files);
      const ReadThreads threads = !options.descend || files->Count() >= kFilesForThreads
                                      ? options.threads
                                      : FixedReadThreads(1);
      if (!ShowTitles(window, files, file_system, threads, options.failures)) {
        return RunEnd::kAbandoned;
      }
      // Every file's outcome is taken: no worker holds the directory any more.
      held = std::move(files->directory.search);
    }
    // Only links can lead back up: without following them, no ancestor is kept.
    const auto here = options.follow_links
                          ? std::make_shared<const Ancestor>(Ancestor{identity, next.ancestors})
                          : nullptr;
    for (auto at = subdirectories.rbegin(); at != subdirectories.rend(); ++at) {
      pending.push_back({held, at->first, next.below + at->first + "/", here, at->second});
    }
  }
  return listing_failed ? RunEnd::kListingFailed : RunEnd::kDone;
}

}  // namespace htmltitles
