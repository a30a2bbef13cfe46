// The payload of one record as a browser gets it, read as a file: the record's block from
// where its HTTP head ends (or from its start, for a resource), its chunks joined where it
// came chunked, then decoded from its Content-Encoding. Only what the reads ask for is
// decoded, and the rest of the block is left in the stream; the bytes handed out are kept
// where asked, so that a rewind reads them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/archive/archive_stream.h"
#include "core/platform/file_system.h"

namespace htmltitles {

enum class ContentCoding { kIdentity, kGzip, kDeflate, kBrotli };

// The coding that a Content-Encoding names, lowered or not; nothing for one not known. An
// empty value and "identity" are kIdentity.
std::optional<ContentCoding> ContentCodingFor(std::string_view value);

class RecordPayload final : public OpenedFile {
 public:
  // The payload of the block_bytes next in stream, all of them part of the record's block.
  // With keep, the bytes handed out are held until the payload is destroyed, for Rewind.
  RecordPayload(ArchiveStream& stream, std::uint64_t block_bytes, bool chunked,
                ContentCoding coding, bool keep);
  ~RecordPayload() override;

  // Not known beforehand: reads go on until the payload ends.
  std::uint64_t Size() const override { return UINT64_MAX; }
  // 0 at the payload's end; 0 with error set (EIO) where it cannot be decoded or the archive
  // ended first (Fault, RanOutOfArchive).
  std::size_t Read(char* buffer, std::size_t count, int& error) override;
  bool Rewind(int& error) override;

  // The bytes of the block not read yet, which the reader passes over.
  std::uint64_t BlockLeft() const;
  // What made the payload undecodable, such as "chunk size runs past the record".
  const std::string& Fault() const;
  // The archive stream ended or failed within the block.
  bool RanOutOfArchive() const;

 private:
  class Decoding;
  std::unique_ptr<Decoding> decoding_;
  const bool keep_;
  std::string kept_;
  std::size_t position_ = 0;
};

}  // namespace htmltitles
