/*
 * Gives an archive's content as one run of bytes through a window of fixed size, whether the file
 * is plain or a series of gzip members. Ensure and Skip call Fill, which moves the unread bytes to
 * the front and then reads the file or inflates. A member is first tried whole with libdeflate
 * and, where that does not work, inflated piece by piece with zlib. Two counts run side by side:
 * positions in the content, which go by produced_, and offsets in the file, which go by
 * input_offset_ and input_at_; members_ ties one to the other.
 */
#include "core/archive/archive_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace htmltitles {
namespace {

constexpr std::size_t kInputBytes = 1024 * 1024;
// How many bytes after a likely member start a resynchronization inflates from at most to
// see whether its content begins a record.
constexpr std::size_t kTrialBytes = 64 * 1024;
constexpr std::string_view kRecordStart = "WARC/1.";
// A gzip member's magic and its one compression method, deflate.
constexpr std::string_view kGzipStart{"\x1F\x8B\x08", 3};

std::string ReadErrorText(int error) {
  char room[256];
  // The returned pointer is used and not room, since the GNU strerror_r may return a fixed string
  // and leave room untouched.
  return std::string("read error: ") + strerror_r(error, room, sizeof room);
}

}  // namespace

bool StartsLikeGzip(std::string_view bytes) {
  return bytes.substr(0, 3) == kGzipStart;
}

// zlib's inflate state for gzip members, ended on every way out.
class ArchiveStream::Inflater {
 public:
  Inflater() {
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  z_stream& stream() { return stream_; }
  void Reset() { inflateReset(&stream_); }

 private:
  z_stream stream_{};
};

// Whether the gzip member that bytes begin with inflates to content that begins a record.
bool GzipContentBeginsRecord(std::string_view bytes) {
  if (!StartsLikeGzip(bytes)) {
    return false;
  }
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    throw std::bad_alloc();
  }
  char out[kRecordStart.size()];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
  stream.next_out = reinterpret_cast<Bytef*>(out);
  stream.avail_out = sizeof out;
  int result = Z_OK;
  // inflate stops giving Z_OK when the input runs out or is corrupt, or when the member ends, so
  // the loop ends even if fewer than seven bytes came out.
  while (stream.avail_out != 0 && result == Z_OK) {
    result = inflate(&stream, Z_NO_FLUSH);
  }
  const std::size_t got = sizeof out - stream.avail_out;
  inflateEnd(&stream);
  return got == sizeof out && std::string_view(out, got) == kRecordStart;
}

ArchiveStream::ArchiveStream(OpenedFile& file, std::string_view first_bytes)
    : file_(file),
      gzip_(StartsLikeGzip(first_bytes)),
      window_(std::make_unique_for_overwrite<char[]>(kWindowBytes)) {
  if (gzip_) {
    // At least as large as the first bytes, which are copied in whole.
    input_ = std::make_unique_for_overwrite<char[]>(std::max(kInputBytes, first_bytes.size()));
    if (!first_bytes.empty()) {
      std::memcpy(input_.get(), first_bytes.data(), first_bytes.size());
    }
    input_end_ = first_bytes.size();
    inflater_ = std::make_unique<Inflater>();
    whole_.reset(libdeflate_alloc_decompressor());
    if (!whole_) {
      throw std::bad_alloc();
    }
  } else {
    // The first bytes are the stream's first; a larger first read is taken in two steps.
    const std::size_t now = std::min(first_bytes.size(), kWindowBytes);
    if (now != 0) {
      std::memcpy(window_.get(), first_bytes.data(), now);
    }
    end_ = now;
    produced_ = now;
    // What did not fit into the window waits here, and ReadFile hands it out before it reads the
    // file.
    pending_first_.assign(first_bytes.substr(now));
  }
}

ArchiveStream::~ArchiveStream() = default;

void ArchiveStream::FreeWhole::operator()(libdeflate_decompressor* decompressor) const {
  libdeflate_free_decompressor(decompressor);
}

void ArchiveStream::Fail(std::uint64_t offset, std::string what, int error) {
  failed_ = true;
  fault_ = {offset, std::move(what), error};
}

// The offset in the file of the next compressed byte: with an input that begins at 1000 and
// input_at_ at 200, it is 1200.
std::uint64_t ArchiveStream::InputOffset() const {
  return input_offset_ + input_at_;
}

// False does not have to mean the end: a count larger than the window cannot be met either, as
// Fill refuses once the window is full.
bool ArchiveStream::Ensure(std::size_t count) {
  while (end_ - begin_ < count) {
    if (!Fill()) {
      return false;
    }
  }
  return true;
}

// The count may be far larger than the window: with 300 bytes at hand and 1000 to skip, 300 are
// dropped and 700 are left for the next fill. When this gives false, the bytes that were there are
// gone.
bool ArchiveStream::Skip(std::uint64_t count) {
  for (;;) {
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, end_ - begin_));
    begin_ += take;
    count -= take;
    if (count == 0) {
      return true;
    }
    if (!Fill()) {
      return false;
    }
  }
}

bool ArchiveStream::Fill() {
  if (ended_ || failed_) {
    return false;
  }
  if (begin_ != 0) {
    // Moving the bytes makes views into the window taken earlier stale, so they must be taken
    // again after a call that may fill.
    std::memmove(window_.get(), window_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == kWindowBytes) {
    return false;
  }
  return gzip_ ? FillInflated() : FillPlain();
}

std::size_t ArchiveStream::ReadFile(char* to, std::size_t count, int& error) {
  if (!pending_first_.empty()) {
    const std::size_t got = std::min(count, pending_first_.size());
    std::memcpy(to, pending_first_.data(), got);
    pending_first_.erase(0, got);
    return got;
  }
  return file_.Read(to, count, error);
}

bool ArchiveStream::FillPlain() {
  int error = 0;
  const std::size_t got = ReadFile(window_.get() + end_, kWindowBytes - end_, error);
  if (got == 0) {
    if (error != 0) {
      // In a plain archive the position in the content is also the offset in the file.
      Fail(produced_, ReadErrorText(error), error);
    } else {
      ended_ = true;
    }
    return false;
  }
  end_ += got;
  produced_ += got;
  return true;
}

// Drops the input before keep_from, then reads once behind what is left. Of 1000 bytes with
// input_at_ and keep_from at 900, the last 100 move to the front and input_offset_ grows by 900,
// so InputOffset stays the same. False means that nothing was added, though the bytes may have
// moved.
bool ArchiveStream::ReadInput(std::size_t keep_from) {
  if (keep_from != 0) {
    std::memmove(input_.get(), input_.get() + keep_from, input_end_ - keep_from);
    input_offset_ += keep_from;
    input_end_ -= keep_from;
    input_at_ -= std::min(input_at_, keep_from);
  }
  if (input_ended_ || input_end_ == kInputBytes) {
    return false;
  }
  int error = 0;
  const std::size_t got = ReadFile(input_.get() + input_end_, kInputBytes - input_end_, error);
  if (got == 0) {
    input_ended_ = true;
    if (error != 0) {
      Fail(input_offset_ + input_end_, ReadErrorText(error), error);
    }
    return false;
  }
  input_end_ += got;
  return true;
}

bool ArchiveStream::FillInflated() {
  z_stream& stream = inflater_->stream();
  for (;;) {
    if (!member_open_) {
      // The magic may be split between two reads, so it is not judged before three bytes are there
      // or the file has ended.
      if (input_end_ - input_at_ < kGzipStart.size() && !input_ended_) {
        ReadInput(input_at_);
        if (failed_) {
          return false;
        }
        continue;
      }
      // The file ends between two members, which is the ordinary end of the stream.
      if (input_at_ == input_end_) {
        ended_ = true;
        return false;
      }
      if (!StartsLikeGzip({input_.get() + input_at_, input_end_ - input_at_})) {
        Fail(InputOffset(), "corrupt gzip member");
        return false;
      }
      // Members before the byte consumed last are not asked for again.
      while (members_.size() > 1 && members_[1].stream_start <= Position()) {
        members_.pop_front();
      }
      members_.push_back({produced_, InputOffset()});
      const std::uint64_t before = produced_;
      if (InflateWholeMember()) {
        if (produced_ != before) {
          return true;
        }
        // An empty member adds no bytes, and returning now would look like progress to the caller;
        // the next member is tried instead.
        continue;
      }
      if (failed_) {
        return false;
      }
      // A failed whole try leaves input_at_ on the member's first byte, so zlib can begin the
      // member afresh.
      inflater_->Reset();
      member_open_ = true;
    }
    if (input_at_ == input_end_) {
      ReadInput(input_at_);
      if (failed_) {
        return false;
      }
      if (input_at_ == input_end_) {
        Fail(members_.back().file_offset, "truncated gzip member");
        return false;
      }
    }
    stream.next_in = reinterpret_cast<Bytef*>(input_.get() + input_at_);
    stream.avail_in = static_cast<uInt>(input_end_ - input_at_);
    stream.next_out = reinterpret_cast<Bytef*>(window_.get() + end_);
    stream.avail_out = static_cast<uInt>(kWindowBytes - end_);
    const int result = inflate(&stream, Z_NO_FLUSH);
    input_at_ = input_end_ - stream.avail_in;
    const std::size_t got = kWindowBytes - end_ - stream.avail_out;
    end_ += got;
    produced_ += got;
    if (result == Z_STREAM_END) {
      member_open_ = false;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      Fail(members_.back().file_offset, "corrupt gzip member");
      // Bytes inflated before the damage are still handed out; the next Fill then reports the
      // failure.
      return got != 0;
    }
    if (got != 0) {
      return true;
    }
  }
}

// Needs the whole member in the input and room for all its content in the window. Where it gives
// false, end_ has not moved, so whatever was written behind it does not count.
bool ArchiveStream::InflateWholeMember() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::size_t used = 0;
    std::size_t got = 0;
    const libdeflate_result result = libdeflate_gzip_decompress_ex(
        whole_.get(), input_.get() + input_at_, input_end_ - input_at_, window_.get() + end_,
        kWindowBytes - end_, &used, &got);
    if (result == LIBDEFLATE_SUCCESS) {
      input_at_ += used;
      end_ += got;
      produced_ += got;
      return true;
    }
    // The member may run past the input at hand: once, the input is topped up first.
    if (result != LIBDEFLATE_BAD_DATA || attempt != 0 || input_ended_ ||
        (input_at_ == 0 && input_end_ == kInputBytes)) {
      return false;
    }
    ReadInput(input_at_);
    while (ReadInput(0)) {
    }
    if (failed_) {
      return false;
    }
  }
  return false;
}

// Forgets the members before the position, so positions must not go backwards from call to call.
// With members starting at 0, 5000 and 9000 in the content, position 6000 gives the file offset of
// the second.
std::uint64_t ArchiveStream::OffsetOf(std::uint64_t position) {
  if (!gzip_) {
    return position;
  }
  while (members_.size() > 1 && members_[1].stream_start <= position) {
    members_.pop_front();
  }
  return members_.empty() ? InputOffset() : members_.front().file_offset;
}

bool ArchiveStream::Resynchronize(std::uint64_t offset) {
  // A plain archive has no member starts to look for, and after a failed read there is no more
  // input to search.
  if (!gzip_ || (input_ended_ && fault_.error != 0)) {
    return false;
  }
  // The members inflated already, whose bytes the input may have let go: tried first, in turn.
  while (!failed_) {
    const auto next = std::find_if(members_.begin(), members_.end(), [&](const Member& member) {
      return member.file_offset > offset && member.stream_start >= Position();
    });
    if (next == members_.end()) {
      break;
    }
    const Member member = *next;
    // Moves the bound along, so that the next round takes a later member if this one does not
    // begin a record.
    offset = member.file_offset;
    if (!Skip(member.stream_start - Position()) || !Ensure(kRecordStart.size())) {
      if (failed_) {
        break;
      }
      return false;
    }
    if (Available().starts_with(kRecordStart)) {
      return true;
    }
  }
  // The window is dropped but produced_ is kept, so positions go on growing over the gap.
  begin_ = end_ = 0;
  members_.clear();
  member_open_ = false;
  ended_ = failed_ = false;
  fault_ = {};
  // One past the failed member, so that it is not found again, and not before the input, whose
  // earlier bytes are gone.
  std::uint64_t from = std::max(offset + 1, input_offset_);
  for (;;) {
    const std::size_t at =
        static_cast<std::size_t>(std::min<std::uint64_t>(from - input_offset_, input_end_));
    const std::string_view input(input_.get(), input_end_);
    const std::size_t found = input.find(kGzipStart, at);
    if (found == std::string_view::npos) {
      // A start may begin in the last bytes searched.
      const std::size_t keep = std::max(at, input_end_ - std::min<std::size_t>(input_end_, 2));
      // Kept as an offset in the file, because ReadInput moves the bytes and a place in the input
      // would no longer fit.
      from = input_offset_ + keep;
      if (!ReadInput(keep)) {
        input_at_ = input_end_;
        ended_ = !failed_;
        return false;
      }
      continue;
    }
    if (input_end_ - found < kTrialBytes && !input_ended_ && found != 0) {
      // The bytes after the likely start, as many as the input holds.
      from = input_offset_ + found;
      ReadInput(found);
      if (failed_) {
        return false;
      }
      continue;
    }
    // The likely start is now at the front, and the input grows until there is enough for a trial
    // or the file ends.
    if (input_end_ - found < kTrialBytes && !input_ended_ && ReadInput(0)) {
      continue;
    }
    if (failed_) {
      return false;
    }
    // The three bytes of the magic can also turn up by chance inside compressed data, so a start
    // counts only if its content begins a record.
    if (GzipContentBeginsRecord(input.substr(found))) {
      input_at_ = found;
      return true;
    }
    from = input_offset_ + found + 1;
  }
}

}  // namespace htmltitles
