// The files of one run: the names its listing gave, in listing order, each opened in the
// directory that was listed, and the paths its messages name (the Directory prefix followed
// by the name). Reading one gives a FileOutcome, which any thread can make and keep; only
// the thread that reports it turns a failure into its exception.
#pragma once

#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "core/listing/file_listing.h"
#include "core/listing/string_list.h"
#include "core/platform/file_system.h"
#include "core/text.h"
#include "core/title/title_extraction.h"
#include "core/title/title_place.h"
#include "core/title/title_rule.h"

namespace htmltitles {

// What reading one file gave, without an exception.
struct FileOutcome {
  enum class Kind : unsigned char {
    kTitle,
    kNoTitle,
    kOpenFailed,    // error holds the system's code
    kReadFailed,    // error holds the system's code
    kOutOfMemory,   // memory ran out while the file was read
    kTitleTooLong,  // given up for now: the title line held more than the reader may hold
    kArchive        // a path that holds a web archive, which the caller reads in its place
  };

  Kind kind = Kind::kNoTitle;
  int error = 0;
  Text title;
  // With kTitle under TitleRule::kAsBrowserShowsWithPlace, where the title element begins.
  TitlePlace place;
  // With kTitleTooLong, the read to go on with where it stopped; without one, the file is
  // read anew.
  std::unique_ptr<TitleRead> rest;

  // The bytes of the file's title held now.
  std::size_t HeldBytes() const { return rest ? rest->HeldBytes() : title.size(); }

  // The outcome ends the run.
  bool Fails() const { return kind == Kind::kOpenFailed || kind == Kind::kReadFailed; }
  // Memory or descriptors ran out, no fault of the file: a worker leaves such a file to the
  // caller, which reads it anew once the workers hold nothing.
  bool OutOfResources() const {
    return kind == Kind::kOutOfMemory || (kind == Kind::kOpenFailed && RanOutOf(error));
  }
  // What a read that failed with code makes of the file. A file listed as one may be a
  // directory by the time it is opened, which some file systems let open and only its first
  // read tells: it fails as its open, as it does where that is told at once.
  static constexpr Kind ReadFailure(int code) {
    return code == EISDIR ? Kind::kOpenFailed : Kind::kReadFailed;
  }
  // The system's code says memory or descriptors ran out.
  static constexpr bool RanOutOf(int code) {
    return code == ENOMEM || code == EMFILE || code == ENFILE;
  }
};

// Reads the opened file until its title is settled, by rule, giving up for now once its title
// line holds more than most_held_bytes (a browser's title is never given up: it is read as far
// as a bound of its own).
FileOutcome ScanFile(std::unique_ptr<OpenedFile> file, TitleRule rule,
                     std::size_t most_held_bytes) noexcept;

// The title of the file at path from its outcome, or nothing; throws what the outcome stands
// for (EFOpenError, EReadError, EOutOfMemory), worded with the path.
std::optional<Text> TitleOfOutcome(FileOutcome&& outcome, const Text& path,
                                   FileSystem& file_system);

struct ListedFiles {
  Text prefix;
  TStringList names;
  ListedDirectory directory;
  TitleRule rule = TitleRule::kFirstTitleLine;
  // The names that IsArchiveName takes are web archives, which the caller reads in their
  // place: reading them here gives FileOutcome::Kind::kArchive.
  bool archives_by_name = false;

  std::size_t Count() const { return names.Count(); }
  // The path of file index, as the run's messages and records name it: the prefix, then the
  // name. The second form writes it into path, keeping its room for the next.
  Text PathOf(std::size_t index) const {
    Text path;
    PathOf(index, path);
    return path;
  }
  void PathOf(std::size_t index, Text& path) const { path.assign(prefix).append(names[index]); }

  // Reads file index until its title is settled, giving up once its title line holds more
  // than most_held_bytes: OpenIn search, which holds the listed directory, then Scan. Safe
  // from several threads at once.
  FileOutcome ReadIn(const DirectorySearch& search, std::size_t index,
                     std::size_t most_held_bytes) const noexcept;
  // Opens file index in search, the one step that uses the listed directory; null with the
  // outcome's kind and error set when that fails.
  std::unique_ptr<OpenedFile> OpenIn(const DirectorySearch& search, std::size_t index,
                                     FileOutcome& outcome) const noexcept;
  // ScanFile by the files' rule.
  FileOutcome Scan(std::unique_ptr<OpenedFile> file, std::size_t most_held_bytes) const noexcept {
    return ScanFile(std::move(file), rule, most_held_bytes);
  }
  // Goes on with a read given up for now, in the same way.
  static FileOutcome Continue(std::unique_ptr<TitleRead> read,
                              std::size_t most_held_bytes) noexcept;
  // The same for a read held where the caller keeps it: a read given up for now stays there,
  // and the outcome holds no rest.
  static FileOutcome Continue(TitleRead& read, std::size_t most_held_bytes) noexcept;

  // TitleOfOutcome for file index, worded with the file's path, which only a failure makes.
  std::optional<Text> TitleOf(FileOutcome&& outcome, std::size_t index,
                              FileSystem& file_system) const;
};

}  // namespace htmltitles
