// Web archives written by the tests: WARC records, the HTTP responses they hold, and the
// gzip members, deflate streams and br streams they come in.
#pragma once

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/platform/file_system.h"

namespace htmltitles::test {

// The WARC-Record-ID that WarcRecord writes for a record of uri, as it is given.
inline std::string RecordIdFor(std::string_view uri) {
  return "<urn:uuid:" + std::to_string(std::hash<std::string_view>()(uri) % 100000) + ">";
}

// The WARC-Date that WarcRecord writes.
inline constexpr std::string_view kRecordDate = "2024-05-01T10:00:00Z";

// One WARC record: its version line, type, URI and further head lines (each ending in CR
// LF), a Content-Length for the block, the block and the two line ends after it.
inline std::string WarcRecord(std::string_view type, std::string_view uri, std::string_view block,
                              std::string_view more_head = "Content-Type: application/http\r\n",
                              std::string_view version = "WARC/1.0") {
  std::string record(version);
  record += "\r\nWARC-Type: ";
  record += type;
  record += "\r\nWARC-Target-URI: ";
  record += uri;
  record += "\r\nWARC-Date: ";
  record += kRecordDate;
  record += "\r\nWARC-Record-ID: ";
  record += RecordIdFor(uri);
  record += "\r\n";
  record += more_head;
  record += "Content-Length: " + std::to_string(block.size()) + "\r\n\r\n";
  record += block;
  record += "\r\n\r\n";
  return record;
}

// An HTTP response: status line, the given head lines (each ending in CR LF), body.
inline std::string HttpResponse(std::string_view body,
                                std::string_view head = "Content-Type: text/html\r\n",
                                std::string_view status = "200 OK") {
  return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(head) + "\r\n" +
         std::string(body);
}

// bytes compressed by zlib with window_bits: 31 a gzip member, 15 a zlib stream, -15 raw.
inline std::string Deflated(std::string_view bytes, int window_bits = 31) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw std::runtime_error("deflate");
  }
  return out;
}

inline std::string Gzipped(std::string_view bytes) {
  return Deflated(bytes, 31);
}

inline std::string Brotli(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(5, 22, BROTLI_MODE_TEXT, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli");
  }
  out.resize(size);
  return out;
}

// An archive held in memory as a pipe delivers it: its first bytes taken already, the rest in
// reads of at most chunk bytes, with no size and no rewind.
class ArchiveInMemory final : public OpenedFile {
 public:
  explicit ArchiveInMemory(std::string bytes, std::size_t chunk = 1 << 20, std::size_t first = 4096)
      : bytes_(std::move(bytes)), chunk_(chunk), first_(std::min(first, bytes_.size())) {}

  std::string_view First() const { return std::string_view(bytes_).substr(0, first_); }

  std::uint64_t Size() const override { throw std::logic_error("an archive has no size"); }
  std::size_t Read(char* buffer, std::size_t count, int& error) override {
    if (position_ == bytes_.size() && error_at_end_ != 0) {
      error = error_at_end_;
      return 0;
    }
    const std::size_t got = std::min({count, chunk_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    return got;
  }
  bool Rewind(int&) override { throw std::logic_error("an archive is not rewound"); }
  // Reads after the bytes fail with error.
  void FailAtEnd(int error) { error_at_end_ = error; }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t first_;
  std::size_t position_ = first_;
  int error_at_end_ = 0;
};

}  // namespace htmltitles::test
