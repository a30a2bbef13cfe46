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

// Whether the first bytes of a file, as many as were read (kArchiveSniffBytes, or the whole
// of a smaller file), start a web archive: "WARC/1." as they stand, or as the content of a
// first gzip member.
bool StartsLikeArchive(std::string_view first_bytes);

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
  // After kFailed: goes on where the reader can, at the next gzip member whose content starts
  // a WARC record; false where there is none.
  bool Resynchronize();

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace htmltitles
