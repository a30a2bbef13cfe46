/*
 * Turns a record's block into its decoded payload as reads ask for it. Bytes go from the
 * ArchiveStream through BlockBytes, which stops at the block's end, through Dechunked where the
 * body came chunked, then through a copy, zlib or brotli in Decoding to the caller's buffer and,
 * with keep, into kept_. The layers move the stream's own position, so the stream must outlive the
 * payload and not be consumed elsewhere between reads. Faults in chunks or coding share one
 * string, an archive that ended early sets a flag, and Read turns either into EIO.
 */
#include "core/archive/record_payload.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

// A chunk's size line longer than this is no size line.
constexpr std::size_t kMostChunkLine = 4096;

// Bytes taken in the order they come, looked at before they are taken.
class Source {
 public:
  virtual ~Source() = default;
  // The next bytes, as many as are at hand; empty at the end.
  virtual std::string_view Peek() = 0;
  // count is at most the size of the view that Peek last gave; both sources subtract it from
  // unsigned counters without a check.
  virtual void Consume(std::size_t count) = 0;
};

// The rest of one record's block in the archive stream.
class BlockBytes final : public Source {
 public:
  BlockBytes(ArchiveStream& stream, std::uint64_t left) : stream_(stream), left_(left) {}

  std::string_view Peek() override { return PeekAtLeast(1); }
  // At least count bytes where the block holds them; fewer only at its end.
  std::string_view PeekAtLeast(std::size_t count) {
    // Clamped to the block, so that an archive ending right after it is no failure: with 3 bytes
    // left, a request for 4096 asks Ensure for 3. The result must not pass
    // ArchiveStream::kWindowBytes.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left_));
    if (count != 0 && !stream_.Ensure(count)) {
      // What did arrive is still handed out below; the flag stays set and becomes an error once a
      // read gets nothing.
      ran_out_ = true;
    }
    // The window may already hold bytes of the next record; the cut at left_ keeps them out.
    const std::string_view at_hand = stream_.Available();
    return at_hand.substr(0,
                          static_cast<std::size_t>(std::min<std::uint64_t>(at_hand.size(), left_)));
  }
  void Consume(std::size_t count) override {
    stream_.Consume(count);
    left_ -= count;
  }
  std::uint64_t left() const { return left_; }
  bool ran_out() const { return ran_out_; }

 private:
  ArchiveStream& stream_;
  std::uint64_t left_;
  bool ran_out_ = false;
};

// The chunks of a chunked body joined; trailers are left in the block.
class Dechunked final : public Source {
 public:
  Dechunked(BlockBytes& block, std::string& fault) : block_(block), fault_(fault) {}

  // Runs through the states until data is at hand or the body ends. For "4\r\nWiki\r\n0\r\n"
  // SizeLine takes 3 bytes, Peek gives "Wiki", Consume(4) leads to kDataEnd, the CR LF is dropped,
  // and the size 0 ends the body. A view never crosses a chunk's end.
  std::string_view Peek() override {
    for (;;) {
      switch (state_) {
        case State::kData: {
          const std::string_view bytes = block_.Peek();
          if (bytes.empty()) {
            // A body cut short ends where it was cut, as a browser shows it.
            state_ = State::kDone;
            return {};
          }
          return bytes.substr(
              0, static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), chunk_left_)));
        }
        case State::kDataEnd: {
          const std::string_view bytes = block_.PeekAtLeast(2);
          if (bytes.substr(0, 2) == "\r\n") {
            block_.Consume(2);
          } else if (bytes.substr(0, 1) == "\n") {
            block_.Consume(1);
          }
          // Where no line end follows the data, nothing is consumed and the next size line is read
          // from where the data stopped.
          state_ = State::kSize;
          break;
        }
        case State::kSize:
          SizeLine();
          break;
        case State::kDone:
          return {};
      }
    }
  }
  void Consume(std::size_t count) override {
    block_.Consume(count);
    chunk_left_ -= count;
    if (chunk_left_ == 0) {
      state_ = State::kDataEnd;
    }
  }

 private:
  enum class State { kSize, kData, kDataEnd, kDone };

  void SizeLine() {
    const std::string_view bytes = block_.PeekAtLeast(kMostChunkLine);
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      // All that is left of the block or the archive is at hand without a line end, so the body
      // was cut within a size line and ends without a fault text.
      if (bytes.size() == block_.left() || block_.ran_out()) {
        state_ = State::kDone;
      } else {
        Fail("chunk size is not a number");
      }
      return;
    }
    std::string_view line = bytes.substr(0, end);
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
      ++at;
    }
    std::uint64_t size = 0;
    std::size_t digits = 0;
    for (; at < line.size(); ++at, ++digits) {
      const char c = line[at];
      const int value = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (value < 0) {
        break;
      }
      // Fifteen hex digits are 60 bits, so size cannot overflow; a sixteenth is a fault, even
      // after leading zeros.
      if (digits == 15) {
        Fail("chunk size runs past the record");
        return;
      }
      size = size * 16 + static_cast<std::uint64_t>(value);
    }
    const std::string_view after = line.substr(at);
    // The digits may be followed by nothing, a CR, blanks or an extension: "1A;x\r" gives 26,
    // while "1Ax" is a fault.
    if (digits == 0 || (!after.empty() && after.front() != ';' && after.front() != ' ' &&
                        after.front() != '\t' && after != "\r")) {
      Fail("chunk size is not a number");
      return;
    }
    // The size line is consumed first, so that size is held against the bytes left after it.
    block_.Consume(end + 1);
    if (size == 0) {
      state_ = State::kDone;
    } else if (size > block_.left()) {
      Fail("chunk size runs past the record");
    } else {
      chunk_left_ = size;
      state_ = State::kData;
    }
  }
  void Fail(std::string what) {
    fault_ = std::move(what);
    state_ = State::kDone;
  }

  BlockBytes& block_;
  std::string& fault_;
  State state_ = State::kSize;
  std::uint64_t chunk_left_ = 0;
};

}  // namespace

// Matches the whole value, so "gzip, br" or a name with spaces round it gives nothing; values from
// HeadFields::Find come trimmed.
std::optional<ContentCoding> ContentCodingFor(std::string_view value) {
  const Text lower = LowerAscii(value);
  if (lower.empty() || lower == "identity") {
    return ContentCoding::kIdentity;
  }
  if (lower == "gzip" || lower == "x-gzip") {
    return ContentCoding::kGzip;
  }
  if (lower == "deflate") {
    return ContentCoding::kDeflate;
  }
  if (lower == "br") {
    return ContentCoding::kBrotli;
  }
  return std::nullopt;
}

// Holds the whole chain for one payload. source_ points at a member of this object, and dechunked_
// refers to block_ and fault_, so it must stay where it was built.
class RecordPayload::Decoding {
 public:
  Decoding(ArchiveStream& stream, std::uint64_t block_bytes, bool chunked, ContentCoding coding)
      : block_(stream, block_bytes), coding_(coding) {
    if (chunked) {
      dechunked_.emplace(block_, fault_);
      source_ = &*dechunked_;
    } else {
      source_ = &block_;
    }
  }
  ~Decoding() {
    if (zlib_started_) {
      inflateEnd(&zlib_);
    }
    if (brotli_ != nullptr) {
      BrotliDecoderDestroyInstance(brotli_);
    }
  }
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;

  // Up to count bytes of the payload; 0 at its end or on a fault.
  std::size_t Produce(char* to, std::size_t count) {
    // An end or a fault is final: the decoder is not called again after either.
    if (done_ || !fault_.empty() || count == 0) {
      return 0;
    }
    switch (coding_) {
      case ContentCoding::kIdentity:
        return Copy(to, count);
      case ContentCoding::kGzip:
      case ContentCoding::kDeflate:
        return Inflate(to, count);
      case ContentCoding::kBrotli:
        return Unbrotli(to, count);
    }
    return 0;
  }

  std::uint64_t BlockLeft() const { return block_.left(); }
  const std::string& fault() const { return fault_; }
  bool ran_out() const { return block_.ran_out(); }

 private:
  std::size_t Copy(char* to, std::size_t count) {
    // Gives one piece of the source a call, so fewer than count bytes do not mean the end.
    const std::string_view bytes = source_->Peek();
    const std::size_t got = std::min(count, bytes.size());
    if (got == 0) {
      done_ = true;
      return 0;
    }
    std::memcpy(to, bytes.data(), got);
    source_->Consume(got);
    return got;
  }

  // The first bytes of the payload where they may run into several pieces of the source.
  std::string_view Lead(std::size_t count) {
    // A chunk may hold a single byte, hence the loop. These bytes are gone from the source, so
    // Inflate must feed lead_ to zlib before anything else.
    while (lead_.size() < count) {
      const std::string_view bytes = source_->Peek();
      if (bytes.empty()) {
        break;
      }
      const std::size_t take = std::min(count - lead_.size(), bytes.size());
      lead_.append(bytes.substr(0, take));
      source_->Consume(take);
    }
    return lead_;
  }

  bool StartInflating() {
    // With 16 added zlib expects a gzip header, with MAX_WBITS alone a zlib header, with a
    // negative value none.
    int window = 16 + MAX_WBITS;
    if (coding_ == ContentCoding::kDeflate) {
      // Browsers take a zlib stream and a raw deflate stream alike; a zlib header is two
      // bytes whose value is a multiple of 31, with deflate's method.
      const std::string_view lead = Lead(2);
      // 0x78 0x9C passes: the low four bits of 0x78 are 8, and 120 * 256 + 156 = 30876 = 31 * 996.
      // A payload under two bytes counts as raw.
      const bool wrapped =
          lead.size() == 2 && (static_cast<unsigned char>(lead[0]) & 0x0F) == 8 &&
          (static_cast<unsigned char>(lead[0]) * 256u + static_cast<unsigned char>(lead[1])) % 31 ==
              0;
      window = wrapped ? MAX_WBITS : -MAX_WBITS;
    }
    if (inflateInit2(&zlib_, window) != Z_OK) {
      throw std::bad_alloc();
    }
    // Set only after success, since the destructor calls inflateEnd by it.
    zlib_started_ = true;
    return true;
  }

  std::size_t Inflate(char* to, std::size_t count) {
    if (!zlib_started_) {
      StartInflating();
    }
    zlib_.next_out = reinterpret_cast<Bytef*>(to);
    zlib_.avail_out = static_cast<uInt>(std::min<std::size_t>(count, UINT32_MAX));
    const uInt room = zlib_.avail_out;
    // Goes on until a byte comes out: input such as a gzip header yields none, and returning 0
    // would read as the payload's end.
    while (zlib_.avail_out == room) {
      const bool from_lead = lead_at_ < lead_.size();
      const std::string_view bytes =
          from_lead ? std::string_view(lead_).substr(lead_at_) : source_->Peek();
      // Input that stops before the compressed stream does sets no fault here; what was decoded
      // stands.
      if (bytes.empty()) {
        done_ = true;
        break;
      }
      zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
      zlib_.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
      const int result = inflate(&zlib_, Z_NO_FLUSH);
      const std::size_t used = bytes.size() - zlib_.avail_in;
      if (from_lead) {
        lead_at_ += used;
      } else {
        source_->Consume(used);
      }
      if (result == Z_STREAM_END) {
        done_ = true;
        break;
      }
      // Z_BUF_ERROR only says that no progress was possible with these buffers. After a real error
      // the bytes made before it are still returned, and the fault shows at the next read.
      if (result != Z_OK && result != Z_BUF_ERROR) {
        fault_ = coding_ == ContentCoding::kGzip ? "gzip body does not inflate"
                                                 : "deflate body does not inflate";
        break;
      }
    }
    return room - zlib_.avail_out;
  }

  std::size_t Unbrotli(char* to, std::size_t count) {
    if (brotli_ == nullptr) {
      brotli_ = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
      if (brotli_ == nullptr) {
        throw std::bad_alloc();
      }
    }
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(to);
    std::size_t room = count;
    // Unlike in Inflate, the decoder is called with empty input too, as it may hold output not yet
    // handed over.
    while (room == count) {
      const std::string_view bytes = source_->Peek();
      std::size_t in_left = bytes.size();
      const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
      const BrotliDecoderResult result =
          BrotliDecoderDecompressStream(brotli_, &in_left, &in, &room, &out, nullptr);
      source_->Consume(bytes.size() - in_left);
      if (result == BROTLI_DECODER_RESULT_SUCCESS) {
        done_ = true;
        break;
      }
      if (result == BROTLI_DECODER_RESULT_ERROR) {
        fault_ = "br body does not decode";
        break;
      }
      // The decoder wants more and the source has none: a body cut short ends here without a fault
      // text.
      if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && bytes.empty()) {
        done_ = true;
        break;
      }
    }
    return count - room;
  }

  BlockBytes block_;
  std::optional<Dechunked> dechunked_;
  Source* source_ = nullptr;
  const ContentCoding coding_;
  std::string fault_;
  bool done_ = false;
  std::string lead_;
  std::size_t lead_at_ = 0;
  z_stream zlib_{};
  bool zlib_started_ = false;
  BrotliDecoderState* brotli_ = nullptr;
};

RecordPayload::RecordPayload(ArchiveStream& stream, std::uint64_t block_bytes, bool chunked,
                             ContentCoding coding, bool keep)
    : decoding_(std::make_unique<Decoding>(stream, block_bytes, chunked, coding)), keep_(keep) {}

RecordPayload::~RecordPayload() = default;

// A call is served from kept_ or from the decoder, not both: with 100 bytes kept and rewound,
// reads of 60 give 60, then 40, then newly decoded bytes.
std::size_t RecordPayload::Read(char* buffer, std::size_t count, int& error) {
  std::size_t got = 0;
  if (position_ < kept_.size()) {
    got = std::min(count, kept_.size() - position_);
    std::memcpy(buffer, kept_.data() + position_, got);
  } else if (keep_) {
    const std::size_t old = kept_.size();
    // Decodes straight into the tail of kept_, then shrinks it to what came, so that its size
    // tells how far decoding got.
    kept_.resize(old + count);
    got = decoding_->Produce(kept_.data() + old, count);
    kept_.resize(old + got);
    if (got != 0) {
      std::memcpy(buffer, kept_.data() + old, got);
    }
  } else {
    got = decoding_->Produce(buffer, count);
  }
  position_ += got;
  // Bytes decoded before a fault are delivered first; the error comes with the read that gets
  // none.
  if (got == 0 && (!decoding_->fault().empty() || decoding_->ran_out())) {
    error = EIO;
  }
  return got;
}

// Moves only the reading position; the decoder and the stream stay where they are, which is why it
// fails without keep, even before the first read.
bool RecordPayload::Rewind(int& error) {
  if (!keep_) {
    error = ESPIPE;
    return false;
  }
  position_ = 0;
  return true;
}

// Counts bytes as they stand in the archive stream, not decoded ones; chunk trailers not read are
// among them.
std::uint64_t RecordPayload::BlockLeft() const {
  return decoding_->BlockLeft();
}
const std::string& RecordPayload::Fault() const {
  return decoding_->fault();
}
bool RecordPayload::RanOutOfArchive() const {
  return decoding_->ran_out();
}

}  // namespace htmltitles
