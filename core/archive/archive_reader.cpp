/*
 * Walks a web archive record by record and takes the title from each HTML page in it. Next finds a
 * record's start, reads its head within a bound, passes over what is no page, and hands the body
 * of a page to ReadTitle through a RecordPayload that undoes chunks and compression. All of them
 * draw on one ArchiveStream, so each step must leave it exactly where the next one expects it, at
 * the latest at the end of the record's block. A failure is kept together with the way to get over
 * it; until Resynchronize has cleared that, Next gives kEnd.
 */
#include "core/archive/archive_reader.h"

#include <algorithm>
#include <array>

#include "core/archive/archive_stream.h"
#include "core/archive/record_head.h"
#include "core/archive/record_payload.h"
#include "core/decode/browser_title_read.h"
#include "core/title/text_operations.h"
#include "core/title/title_scanner.h"

namespace htmltitles {
namespace {

constexpr std::string_view kRecordStart = "WARC/1.";
constexpr std::size_t kBlockBytes = 64 * 1024;

// The HTTP status code of a status line ("HTTP/1.1 404 Not Found"); nothing where it is not one.
std::optional<int> StatusCode(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") {
    return std::nullopt;
  }
  // In "HTTP/1.1 404 Not Found" the blank is at 8, so the digits are at 9 to 11 and the line needs
  // 12 characters at least.
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) {
    return std::nullopt;
  }
  int code = 0;
  for (std::size_t at = space + 1; at < space + 4; ++at) {
    if (line[at] < '0' || line[at] > '9') {
      return std::nullopt;
    }
    code = code * 10 + (line[at] - '0');
  }
  // The code must end after three digits: "HTTP/1.1 2000" is refused, while a line that stops
  // right after "200" is taken.
  if (line.size() > space + 4 && line[space + 4] != ' ' && line[space + 4] != '\r') {
    return std::nullopt;
  }
  return code;
}

// Whether the last transfer coding a Transfer-Encoding names is chunked.
bool EndsChunked(std::string_view value) {
  // Only the coding after the last comma counts: "gzip, chunked" gives true, "chunked, gzip"
  // false, and so does an empty value.
  const std::size_t comma = value.rfind(',');
  std::string_view last = comma == std::string_view::npos ? value : value.substr(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) {
    last.remove_prefix(1);
  }
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) {
    last.remove_suffix(1);
  }
  return LowerAscii(last) == "chunked";
}

std::string WithoutAngleBrackets(std::string_view uri) {
  if (uri.size() >= 2 && uri.front() == '<' && uri.back() == '>') {
    uri = uri.substr(1, uri.size() - 2);
  }
  return std::string(uri);
}

}  // namespace

bool StartsLikeArchive(std::string_view first_bytes) {
  return first_bytes.substr(0, kRecordStart.size()) == kRecordStart ||
         GzipContentBeginsRecord(first_bytes);
}

// Holds the stream and what the last failure left. The two Fail methods and RanOut set failure_
// and after_ together, so that Resynchronize can tell how to go on from the failure that was
// reported.
class ArchiveReader::State {
 public:
  State(OpenedFile& file, std::string_view first_bytes, TitleRule rule)
      : stream_(file, first_bytes), rule_(rule) {}

  Step Next(ArchiveRecord& record);
  bool Resynchronize();
  const Failure& failure() const { return failure_; }

 private:
  // What a failure left: nothing to get over, the rest of a record whose framing holds, or a
  // break in the framing itself.
  enum class After { kNothing, kBlockLeft, kFraming };

  // How the page lies in the record: block_bytes counts the bytes of the block that the stream has
  // still to give, without an HTTP head already consumed.
  struct Payload {
    std::uint64_t block_bytes = 0;
    bool chunked = false;
    ContentCoding coding = ContentCoding::kIdentity;
    std::optional<std::string_view> transport;
  };
  // With kPassOver nothing of the block has been consumed, with kPayload the HTTP head has, and
  // with kFailed the failure is already recorded.
  enum class Candidate { kPassOver, kPayload, kFailed };

  bool SkipSeparators();
  // A response record's HTTP head, taken from the stream where the page is HTML.
  Candidate HttpHead(std::uint64_t offset, std::uint64_t block_bytes, ArchiveRecord& record,
                     Payload& payload);
  // False when the payload cannot be read; the caller then asks the payload whether the archive
  // ran out or the page itself was at fault.
  bool ReadTitle(RecordPayload& payload, ArchiveRecord& record,
                 std::optional<std::string_view> transport);

  Step FailFraming(std::uint64_t offset, std::string what) {
    failure_ = {offset, std::move(what), 0};
    after_ = After::kFraming;
    return Step::kFailed;
  }
  // block_left is counted from where the stream stands now, because Resynchronize skips that many
  // bytes to reach the end of the block.
  Step FailRecord(std::uint64_t offset, std::uint64_t block_left, std::string what) {
    failure_ = {offset, std::move(what), 0};
    after_ = After::kBlockLeft;
    block_left_ = block_left;
    return Step::kFailed;
  }
  // The stream ended or failed within the record that begins at offset.
  Step RanOut(std::uint64_t offset) {
    if (stream_.Failed()) {
      const ArchiveFault& fault = stream_.Fault();
      failure_ = {fault.offset, fault.what, fault.error};
      after_ = After::kFraming;
      return Step::kFailed;
    }
    return FailFraming(offset, "record runs past the end of the archive");
  }

  ArchiveStream stream_;
  const TitleRule rule_;
  Failure failure_;
  After after_ = After::kNothing;
  std::uint64_t block_left_ = 0;
  // Room for reading under kFirstTitleLine, made at the first page that needs it and used again
  // for the later ones.
  std::unique_ptr<char[]> block_;
};

// Goes past the line ends between records, however many there are. False means that the stream
// ended or failed, which the caller has to tell apart.
bool ArchiveReader::State::SkipSeparators() {
  for (;;) {
    if (!stream_.Ensure(1)) {
      return false;
    }
    const std::string_view bytes = stream_.Available();
    const std::size_t first = bytes.find_first_not_of("\r\n");
    if (first != std::string_view::npos) {
      stream_.Consume(first);
      return true;
    }
    stream_.Consume(bytes.size());
  }
}

ArchiveReader::Step ArchiveReader::State::Next(ArchiveRecord& record) {
  if (after_ != After::kNothing) {
    return Step::kEnd;
  }
  for (;;) {
    if (!SkipSeparators()) {
      return stream_.Failed() ? RanOut(stream_.Position()) : Step::kEnd;
    }
    // Taken after the separators, so that it names the member holding the record's first byte and
    // not the one before it.
    const std::uint64_t offset = stream_.OffsetOf(stream_.Position());
    if (!stream_.Ensure(kRecordStart.size())) {
      // Fewer than seven bytes are left: "WAR" is a record cut short, while "abc" falls through to
      // the test below and is reported as no record.
      if (stream_.Failed() || kRecordStart.starts_with(stream_.Available())) {
        return RanOut(offset);
      }
    }
    if (!stream_.Available().starts_with(kRecordStart)) {
      return FailFraming(offset, "not a WARC record");
    }
    std::optional<std::size_t> head_length;
    for (;;) {
      const std::string_view bytes = stream_.Available();
      head_length = HeadLength(bytes.substr(0, kMostArchiveHead));
      if (head_length) {
        break;
      }
      if (bytes.size() >= kMostArchiveHead) {
        return FailFraming(offset, "WARC header longer than 64 KiB");
      }
      // One byte more than is there makes the stream fetch again, and the head is then looked for
      // from its start, since its end may lie across two reads.
      if (!stream_.Ensure(bytes.size() + 1)) {
        return RanOut(offset);
      }
    }
    const HeadFields head(stream_.Available().substr(0, *head_length));
    const std::optional<std::uint64_t> block_bytes =
        ParseCount(head.Find("content-length").value_or(""));
    // Without the length there is no telling where the next record begins, so the framing is
    // broken and not just this record.
    if (!block_bytes) {
      return FailFraming(offset, "no Content-Length");
    }
    const Text type = LowerAscii(head.Find("warc-type").value_or(""));
    const MediaType media = ParseMediaType(head.Find("content-type").value_or(""));
    const bool response = type == "response" && media.type == "application/http";
    const bool resource = type == "resource" && IsHtmlType(media);
    if (!response && !resource) {
      stream_.Consume(*head_length);
      if (!stream_.Skip(*block_bytes)) {
        return RanOut(offset);
      }
      continue;
    }
    // Cleared for each candidate, so no field of an earlier record stays. A response passed over
    // further down has been written here too, so the record means something only when kRecord is
    // returned.
    record = ArchiveRecord();
    record.offset = offset;
    record.uri = WithoutAngleBrackets(head.Find("warc-target-uri").value_or(""));
    record.record_id = head.Find("warc-record-id").value_or("");
    record.date = head.Find("warc-date").value_or("");
    stream_.Consume(*head_length);

    Payload payload;
    payload.block_bytes = *block_bytes;
    if (response) {
      switch (HttpHead(offset, *block_bytes, record, payload)) {
        case Candidate::kPassOver:
          // HttpHead has consumed nothing in this case, so the whole block is still to be skipped.
          if (!stream_.Skip(payload.block_bytes)) {
            return RanOut(offset);
          }
          continue;
        case Candidate::kFailed:
          return Step::kFailed;
        case Candidate::kPayload:
          break;
      }
    } else {
      payload.transport = media.charset;
    }
    RecordPayload read(stream_, payload.block_bytes, payload.chunked, payload.coding,
                       rule_ != TitleRule::kFirstTitleLine);
    if (!ReadTitle(read, record, payload.transport)) {
      // A page that ends because the archive does breaks the framing; otherwise the block's length
      // still holds and the rest of it can be skipped later.
      if (read.RanOutOfArchive()) {
        return RanOut(offset);
      }
      return FailRecord(offset, read.BlockLeft(), read.Fault());
    }
    // The title is mostly found long before the page ends; the next call needs the stream at the
    // end of the block.
    if (!stream_.Skip(read.BlockLeft())) {
      return RanOut(offset);
    }
    return Step::kRecord;
  }
}

ArchiveReader::State::Candidate ArchiveReader::State::HttpHead(std::uint64_t offset,
                                                               std::uint64_t block_bytes,
                                                               ArchiveRecord& record,
                                                               Payload& payload) {
  // The head is looked for inside the block alone: a block of 300 bytes is asked for whole, one of
  // 1 MiB for its first 65536 bytes.
  const std::size_t most =
      static_cast<std::size_t>(std::min<std::uint64_t>(block_bytes, kMostArchiveHead));
  if (!stream_.Ensure(most)) {
    RanOut(offset);
    return Candidate::kFailed;
  }
  const std::string_view bytes = stream_.Available().substr(0, most);
  const std::optional<std::size_t> length = HeadLength(bytes);
  if (!length) {
    if (most == block_bytes) {
      // A response without a body, or no HTTP message at all: no page.
      return Candidate::kPassOver;
    }
    FailRecord(offset, block_bytes, "HTTP header longer than 64 KiB");
    return Candidate::kFailed;
  }
  const HeadFields head(bytes.substr(0, *length));
  const std::optional<int> status = StatusCode(head.FirstLine());
  const MediaType media = ParseMediaType(head.Find("content-type").value_or(""));
  // Any status will do, so an error page counts as well. This comes before the test of the coding,
  // so that an image in an unknown coding is passed over and not reported as a failure.
  if (!status || !IsHtmlType(media)) {
    return Candidate::kPassOver;
  }
  const std::string_view encoding = head.Find("content-encoding").value_or("");
  const std::optional<ContentCoding> coding = ContentCodingFor(encoding);
  if (!coding) {
    FailRecord(offset, block_bytes, "Content-Encoding " + std::string(encoding) + " not known");
    return Candidate::kFailed;
  }
  record.status = *status;
  payload.chunked = EndsChunked(head.Find("transfer-encoding").value_or(""));
  payload.coding = *coding;
  payload.transport = media.charset;
  stream_.Consume(*length);
  // The head was found within the block, so this cannot go below zero: a block of 5000 bytes with
  // a head of 400 leaves 4600.
  payload.block_bytes = block_bytes - *length;
  return Candidate::kPayload;
}

bool ArchiveReader::State::ReadTitle(RecordPayload& payload, ArchiveRecord& record,
                                     std::optional<std::string_view> transport) {
  if (rule_ == TitleRule::kFirstTitleLine) {
    if (!block_) {
      block_ = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    }
    TitleScanner scanner;
    for (;;) {
      int error = 0;
      const std::size_t got = payload.Read(block_.get(), kBlockBytes, error);
      // Zero bytes mean the end of the page when error is 0 and a failure when it is not.
      if (got == 0) {
        if (error != 0) {
          return false;
        }
        break;
      }
      // A title line past the bound is cut there, so that a record of any size passes
      // through bounded room.
      if (!scanner.Feed({block_.get(), got}) || scanner.HeldBytes() > kMostArchiveTitleLine) {
        break;
      }
    }
    record.title = scanner.Finish();
    return true;
  }
  std::optional<std::string> title;
  int error = 0;
  TitlePlace* const place = rule_ == TitleRule::kAsBrowserShowsWithPlace ? &record.place : nullptr;
  if (!ReadBrowserTitle(payload, title, error, kMostBrowserTitleHead, place, transport)) {
    return false;
  }
  record.title = std::move(title);
  return true;
}

bool ArchiveReader::State::Resynchronize() {
  switch (after_) {
    case After::kNothing:
      return false;
    case After::kBlockLeft:
      if (stream_.Skip(block_left_)) {
        after_ = After::kNothing;
        return true;
      }
      // The archive just ended within the block. after_ stays set, so Next goes on giving kEnd.
      if (!stream_.Failed()) {
        return false;
      }
      // The stream itself broke while the block was skipped, so its fault replaces the record's,
      // and the search below starts from that offset.
      failure_ = {stream_.Fault().offset, stream_.Fault().what, stream_.Fault().error};
      [[fallthrough]];
    case After::kFraming:
      if (stream_.Resynchronize(failure_.offset)) {
        after_ = After::kNothing;
        return true;
      }
      return false;
  }
  return false;
}

ArchiveReader::ArchiveReader(OpenedFile& file, std::string_view first_bytes, TitleRule rule)
    : state_(std::make_unique<State>(file, first_bytes, rule)) {}

// Defaulted here, where State is complete, because the unique_ptr needs its destructor.
ArchiveReader::~ArchiveReader() = default;

ArchiveReader::Step ArchiveReader::Next(ArchiveRecord& record) {
  return state_->Next(record);
}

const ArchiveReader::Failure& ArchiveReader::LastFailure() const {
  return state_->failure();
}

bool ArchiveReader::Resynchronize() {
  return state_->Resynchronize();
}

}  // namespace htmltitles
