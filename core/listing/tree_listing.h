// How one directory of a tree is listed: the HTML files to read and the subdirectories to
// walk, in listing order or by name, and what tells a symbolic link that leads back up.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/listing/excluded_paths.h"
#include "core/listing/listed_files.h"
#include "core/platform/file_system.h"
#include "core/text.h"

namespace htmltitles {

struct ListingOptions {
  // Subdirectories are walked, and a directory is never read as a file; without, the top
  // directory alone is read by the one-directory run's rules.
  bool descend = true;
  // Symbolic links to directories are walked too (a loop is reported, not walked), instead
  // of passed over.
  bool follow_links = false;
  // Each directory's entries by name, comparing bytes, instead of in listing order.
  bool sort_by_name = false;
  // The entries left out, neither read nor walked; none where null.
  std::shared_ptr<const ExcludedPaths> excluded = nullptr;
};

// The directories above one, for finding a loop of symbolic links.
struct Ancestor {
  DirectoryIdentity identity;
  std::shared_ptr<const Ancestor> parent;
};

// Whether identity is one of the ancestors.
bool IsBelow(const std::shared_ptr<const Ancestor>& ancestors, const DirectoryIdentity& identity);

// A subdirectory to walk: its name and whether a symbolic link leads to it.
using Subdirectory = std::pair<Text, bool>;

// Enumerates the search's directory, below the top (empty for the top, otherwise ending in
// "/"), into the files to read, web archives among them where the walk descends
// (IsArchiveName), and the subdirectories to walk. False with error set when an
// enumeration step fails. A directory that lists no entry at all, not even "." and ".." (one
// removed while it is read, or on a file system that lists neither), is empty.
bool ListTreeDirectory(DirectorySearch& search, const ListingOptions& options,
                       std::string_view below, ListedFiles& files,
                       std::vector<Subdirectory>& subdirectories, int& error);

}  // namespace htmltitles
