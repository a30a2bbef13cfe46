// The bytes of a web archive's records as one stream, read from the archive file: as they
// stand in a plain archive, inflated member by member in a series of gzip members. A member
// whose bytes and content fit the rooms at hand is inflated whole by libdeflate, which is
// more than twice as fast as zlib; a larger one streams through zlib, which also says what is
// wrong with a member that does not inflate. Holds a
// window of them at a time, so that a record of any size passes through a bounded room, and
// says in which member a byte of the stream lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/file_system.h"

struct libdeflate_decompressor;

namespace htmltitles {

// Where reading an archive went wrong, and what.
struct ArchiveFault {
  std::uint64_t offset = 0;
  std::string what;
  // The system's code where a read failed, else 0.
  int error = 0;
};

// Whether bytes begin as a gzip member does.
bool StartsLikeGzip(std::string_view bytes);
// Whether the gzip member that bytes begin with (as many of its bytes as there are) inflates
// to content that begins a WARC record.
bool GzipContentBeginsRecord(std::string_view bytes);

class ArchiveStream {
 public:
  // The window's room: enough for a WARC head or an HTTP head at their bound and more.
  static constexpr std::size_t kWindowBytes = 1024 * 1024;

  ArchiveStream(OpenedFile& file, std::string_view first_bytes);
  ~ArchiveStream();
  ArchiveStream(const ArchiveStream&) = delete;
  ArchiveStream& operator=(const ArchiveStream&) = delete;

  bool Gzip() const { return gzip_; }

  // The bytes at hand from Position on.
  std::string_view Available() const {
    return {window_.get() + begin_, static_cast<std::size_t>(end_ - begin_)};
  }
  // At least count bytes at hand (count at most kWindowBytes); false where the stream ends
  // or fails first (Failed says which).
  bool Ensure(std::size_t count);
  void Consume(std::size_t count) { begin_ += count; }
  // Passes over count bytes without keeping them; false where the stream ends or fails first.
  bool Skip(std::uint64_t count);

  // How many bytes of the stream were consumed.
  std::uint64_t Position() const { return produced_ - (end_ - begin_); }
  // Where in the file the byte of the stream at position lies: the position itself in a plain
  // archive, the start of the gzip member it lies in in a series of them. Forgets the members
  // before it, so that positions asked for must not go back.
  std::uint64_t OffsetOf(std::uint64_t position);

  // Why the stream ended early, where it did.
  bool Failed() const { return failed_; }
  const ArchiveFault& Fault() const { return fault_; }

  // In a series of gzip members: goes on at the first member that begins after offset and
  // whose content begins a WARC record ("WARC/1."), the bytes at hand let go. False where
  // there is none, and in a plain archive.
  bool Resynchronize(std::uint64_t offset);

 private:
  struct Member {
    std::uint64_t stream_start;
    std::uint64_t file_offset;
  };
  class Inflater;
  struct FreeWhole {
    void operator()(libdeflate_decompressor* decompressor) const;
  };

  // Adds bytes after those at hand; false where none came.
  bool Fill();
  bool FillPlain();
  bool FillInflated();
  // Inflates the member that starts at the input whole, where it fits; false where it does not
  // (or does not inflate), nothing taken.
  bool InflateWholeMember();
  // The first bytes not yet taken, then the file's reads.
  std::size_t ReadFile(char* to, std::size_t count, int& error);
  // Reads more of the file into the input room, keeping it from keep_from on; false at the
  // file's end or a failed read.
  bool ReadInput(std::size_t keep_from);
  void Fail(std::uint64_t offset, std::string what, int error = 0);
  std::uint64_t InputOffset() const;

  OpenedFile& file_;
  std::string pending_first_;
  const bool gzip_;
  std::unique_ptr<char[]> window_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t produced_ = 0;

  // In a series of gzip members: the file's bytes read, from input_offset_ on, those before
  // input_at_ inflated already.
  std::unique_ptr<char[]> input_;
  std::size_t input_at_ = 0;
  std::size_t input_end_ = 0;
  std::uint64_t input_offset_ = 0;
  bool input_ended_ = false;
  std::unique_ptr<Inflater> inflater_;
  std::unique_ptr<libdeflate_decompressor, FreeWhole> whole_;
  bool member_open_ = false;
  std::deque<Member> members_;

  bool ended_ = false;
  bool failed_ = false;
  ArchiveFault fault_;
};

}  // namespace htmltitles
