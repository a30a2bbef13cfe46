// The HTML records of a web archive (WARC 1.0 and 1.1, plain or as a series of gzip members)
// and the title of each, read one after another from the archive's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/file_system.h"
#include "core/text.h"
#include "core/title/title_place.h"
#include "core/title/title_rule.h"

namespace htmltitles {

struct ArchiveRecord {
  // Where the record starts in the archive file; in a series of gzip members, where the
  // member that holds the record's first byte starts.
  std::uint64_t offset = 0;
  // WARC-Target-URI, without the angle brackets that some writers put round it.
  std::string uri;
  // WARC-Record-ID and WARC-Date as written.
  std::string record_id;
  std::string date;
  // The HTTP status of a response record; 0 for a resource record.
  int status = 0;
  // By the reader's rule; nothing without one.
  std::optional<Text> title;
  // Under TitleRule::kAsBrowserShowsWithPlace, where the title begins in the payload.
  TitlePlace place;
};

// How many first bytes of a file tell whether it is a web archive.
inline constexpr std::size_t kArchiveSniffBytes = 4096;

// A record's WARC head, and a response's HTTP head, are this long at most, their blank line
// included: a longer one is a failure rather than room that grows.
inline constexpr std::size_t kMostArchiveHead = 64 * 1024;
// Under TitleRule::kFirstTitleLine, a title line is held to this many bytes; one that runs
// on is cut there.
inline constexpr std::size_t kMostArchiveTitleLine = 8 * 1024 * 1024;

// Whether the first bytes of a file, as many as were read (kArchiveSniffBytes, or the whole
// of a smaller file), start a web archive: "WARC/1." as they stand, or as the content of a
// first gzip member.
bool StartsLikeArchive(std::string_view first_bytes);

// Which records count: "response" records whose block is an HTTP message
// (application/http) with a Content-Type of text/html or application/xhtml+xml, and
// "resource" records of those types; every other record is passed over without its bytes
// being kept. A page is read as a browser gets it: chunks joined, then gzip, deflate (with
// its zlib wrapper or without) or br undone; its title read only as far as the title needs,
// the rest of the record passed over. Under the browser rules, the charset of the HTTP
// Content-Type (of the record's Content-Type, for a resource) comes after a byte order mark
// and before the page's own declaration.
//
// Failures come in two kinds. Where the archive's framing breaks (no WARC record where one
// should start, a WARC head past its bound or without a Content-Length, a record that runs
// past the archive's end, a gzip member that is cut short or does not inflate, a read that
// fails), Resynchronize goes on at the next gzip member whose content begins a record, in a
// series of gzip members only. Where the framing holds but a page cannot be decoded (an HTTP
// head past its bound, a chunk size that lies or is no number, a body that does not inflate,
// a Content-Encoding not known), the failure is the record's, at its offset, and
// Resynchronize goes on at the next record, in a plain archive too. A body cut short, by
// its chunks or its compressed stream, ends where it was cut, as a browser shows it. Next,
// after a failure not got over, gives kEnd.
class ArchiveReader {
 public:
  enum class Step { kRecord, kEnd, kFailed };
  struct Failure {
    // Of the record, or the gzip member, where reading went wrong.
    std::uint64_t offset = 0;
    // What went wrong, such as "truncated gzip member".
    std::string what;
    // The system's code where a read failed, else 0.
    int error = 0;
  };

  // Reads the archive whose first bytes, already read from file, are first_bytes, and whose
  // rest the file's reads give: neither its size nor a rewind is needed.
  ArchiveReader(OpenedFile& file, std::string_view first_bytes, TitleRule rule);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // The next HTML record with its title, the other records passed over; after kFailed,
  // LastFailure says where and what.
  Step Next(ArchiveRecord& record);
  const Failure& LastFailure() const;
  // After kFailed: goes on where the reader can (see above); false where it cannot.
  bool Resynchronize();

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace htmltitles
