/*
 * Reads the titles of listed files into FileOutcome values and later turns a failed outcome into
 * its exception. ReadIn opens a file through OpenIn and passes it to ScanFile, which either calls
 * ReadBrowserTitle or drives a TitleRead through Continue. These steps are noexcept and record
 * exhausted memory as an outcome, so that a failure is thrown only once TitleOf or TitleOfOutcome
 * is called. A title line over the limit leaves its TitleRead in rest, ready to be handed to
 * Continue.
 */
#include "core/listing/listed_files.h"

#include <memory>
#include <new>

#include "core/decode/browser_title_read.h"
#include "core/failures/exceptions.h"
#include "core/failures/file_reading.h"
#include "core/listing/file_masks.h"

namespace htmltitles {

FileOutcome ListedFiles::ReadIn(const DirectorySearch& search, std::size_t index,
                                std::size_t most_held_bytes) const noexcept {
  FileOutcome outcome;
  // Decided by name before anything is opened, so an archive takes no descriptor here.
  if (archives_by_name && IsArchiveName(names[index])) {
    outcome.kind = FileOutcome::Kind::kArchive;
    return outcome;
  }
  std::unique_ptr<OpenedFile> file = OpenIn(search, index, outcome);
  // Without a file, outcome already carries the kind and error that OpenIn set.
  return file ? Scan(std::move(file), most_held_bytes) : std::move(outcome);
}

std::unique_ptr<OpenedFile> ListedFiles::OpenIn(const DirectorySearch& search, std::size_t index,
                                                FileOutcome& outcome) const noexcept {
  try {
    std::unique_ptr<OpenedFile> file =
        search.OpenEntry(names[index], directory.regular_files[index], outcome.error);
    if (!file) {
      outcome.kind = FileOutcome::Kind::kOpenFailed;
    }
    return file;
  } catch (const std::bad_alloc&) {
    // Caught here because an exception leaving a noexcept function would end the program.
    outcome.kind = FileOutcome::Kind::kOutOfMemory;
    return nullptr;
  }
}

FileOutcome ScanFile(std::unique_ptr<OpenedFile> file, TitleRule rule,
                     std::size_t most_held_bytes) noexcept {
  try {
    // Both browser rules take this branch, where most_held_bytes plays no part;
    // kMostBrowserTitleHead is passed as the bound instead.
    if (rule != TitleRule::kFirstTitleLine) {
      FileOutcome outcome;
      std::optional<std::string> title;
      TitlePlace* const place =
          rule == TitleRule::kAsBrowserShowsWithPlace ? &outcome.place : nullptr;
      if (!ReadBrowserTitle(*file, title, outcome.error, kMostBrowserTitleHead, place)) {
        outcome.kind = FileOutcome::ReadFailure(outcome.error);
      } else if (title) {
        outcome.kind = FileOutcome::Kind::kTitle;
        outcome.title = std::move(*title);
      }
      // A read that succeeds without finding a title leaves the kind at its default, kNoTitle.
      return outcome;
    }
    TitleRead read(std::move(file));
    FileOutcome outcome = ListedFiles::Continue(read, most_held_bytes);
    if (outcome.kind == FileOutcome::Kind::kTitleTooLong) {
      // The read is local and must move to the heap to outlive this call. If that allocation
      // fails, the handler below reports kOutOfMemory without a rest, and the file has to be read
      // anew.
      outcome.rest = std::make_unique<TitleRead>(std::move(read));
    }
    return outcome;
  } catch (const std::bad_alloc&) {
    FileOutcome outcome;
    outcome.kind = FileOutcome::Kind::kOutOfMemory;
    return outcome;
  }
}

FileOutcome ListedFiles::Continue(std::unique_ptr<TitleRead> read,
                                  std::size_t most_held_bytes) noexcept {
  FileOutcome outcome = Continue(*read, most_held_bytes);
  // Only an unfinished read is handed back; in the other cases it is destroyed on return.
  if (outcome.kind == FileOutcome::Kind::kTitleTooLong) {
    outcome.rest = std::move(read);
  }
  return outcome;
}

FileOutcome ListedFiles::Continue(TitleRead& read, std::size_t most_held_bytes) noexcept {
  FileOutcome outcome;
  try {
    switch (read.Continue(most_held_bytes, outcome.error)) {
      case TitleScanEnd::kSettled:
        // Finish is called only once the scan has settled; when it gives nothing, the kind stays
        // kNoTitle.
        if (std::optional<Text> title = read.Finish()) {
          outcome.kind = FileOutcome::Kind::kTitle;
          outcome.title = std::move(*title);
        }
        break;
      case TitleScanEnd::kReadFailed:
        outcome.kind = FileOutcome::ReadFailure(outcome.error);
        break;
      case TitleScanEnd::kTitleTooLong:
        outcome.kind = FileOutcome::Kind::kTitleTooLong;
        break;
    }
  } catch (const std::bad_alloc&) {
    outcome.kind = FileOutcome::Kind::kOutOfMemory;
    // Leaves the outcome holding no title bytes, so that HeldBytes gives 0.
    outcome.title = Text();
  }
  return outcome;
}

std::optional<Text> TitleOfOutcome(FileOutcome&& outcome, const Text& path,
                                   FileSystem& file_system) {
  switch (outcome.kind) {
    case FileOutcome::Kind::kTitle:
      return std::move(outcome.title);
    case FileOutcome::Kind::kNoTitle:
      return std::nullopt;
    case FileOutcome::Kind::kOpenFailed:
      // Throws, so control does not run on into the next case; the same holds for ThrowReadFailure
      // below.
      ThrowOpenFailure(path, outcome.error, file_system);
    case FileOutcome::Kind::kReadFailed:
      ThrowReadFailure(path, outcome.error, file_system);
    case FileOutcome::Kind::kOutOfMemory:
    case FileOutcome::Kind::kTitleTooLong:
    case FileOutcome::Kind::kArchive:
      break;
  }
  // kTitleTooLong and kArchive end here as well as kOutOfMemory, so a caller must continue the
  // read or read the archive before it asks for the title.
  throw EOutOfMemory();
}

std::optional<Text> ListedFiles::TitleOf(FileOutcome&& outcome, std::size_t index,
                                         FileSystem& file_system) const {
  switch (outcome.kind) {
    case FileOutcome::Kind::kTitle:
      return std::move(outcome.title);
    case FileOutcome::Kind::kNoTitle:
      return std::nullopt;
    default:
      return TitleOfOutcome(std::move(outcome), PathOf(index), file_system);
  }
}

}  // namespace htmltitles
