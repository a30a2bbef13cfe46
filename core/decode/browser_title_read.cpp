#include "core/decode/browser_title_read.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "core/decode/browser_title.h"
#include "core/decode/encoding_sniffing.h"
#include "core/decode/plain_title_scan.h"
#include "core/decode/plain_title_text.h"
#include "core/decode/text_decoding.h"
#include "core/decode/text_place.h"
#include "core/failures/exceptions.h"
#include "core/failures/file_reading.h"
#include "core/title/tag_search.h"

namespace htmltitles {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::string_view kTitleStart = "<title";

// The bytes of a page read so far, in room that grows without being cleared first: each
// byte of it is written by a read before it is looked at.
class HeadBytes {
 public:
  std::string_view View() const { return {room_.get(), size_}; }
  std::size_t size() const { return size_; }
  // How many of the page's first bytes were let go; the bytes held follow them.
  std::size_t dropped() const { return dropped_; }
  // Where the bytes held end in the page.
  std::size_t End() const { return dropped_ + size_; }
  void Clear() { size_ = dropped_ = 0; }

  // Room for count bytes after those held, which count as held until Shorten.
  char* Extend(std::size_t count) {
    if (count > capacity_ - size_) {
      const std::size_t capacity = std::max(size_ + count, capacity_ * 2);
      std::unique_ptr<char[]> room = std::make_unique_for_overwrite<char[]>(capacity);
      if (size_ != 0) {
        std::memcpy(room.get(), room_.get(), size_);
      }
      room_ = std::move(room);
      capacity_ = capacity;
    }
    char* const end = room_.get() + size_;
    size_ += count;
    return end;
  }
  void Shorten(std::size_t size) { size_ = std::min(size, size_); }
  // Lets go of the room where it is larger than most, with the bytes held.
  void Trim(std::size_t most) {
    if (capacity_ > most) {
      room_.reset();
      capacity_ = size_ = dropped_ = 0;
    }
  }
  // Lets go of all but the last keep bytes held.
  void KeepLast(std::size_t keep) {
    keep = std::min(keep, size_);
    std::memmove(room_.get(), room_.get() + size_ - keep, keep);
    dropped_ += size_ - keep;
    size_ = keep;
  }

 private:
  std::unique_ptr<char[]> room_;
  std::size_t size_ = 0;
  std::size_t dropped_ = 0;
  std::size_t capacity_ = 0;
};

// Appends up to count bytes of the file to head, never past the length it had when it was
// opened, so that its end needs no read of its own; false with error set when a read fails.
bool ReadOn(OpenedFile& file, HeadBytes& head, std::size_t count, bool& at_end, int& error) {
  const std::size_t old_size = head.size();
  const std::uint64_t size = file.Size();
  count = static_cast<std::size_t>(
      std::min<std::uint64_t>(count, size > head.End() ? size - head.End() : 0));
  char* const to = head.Extend(count);
  std::size_t filled = 0;
  while (filled < count) {
    const std::size_t got = file.Read(to + filled, count - filled, error);
    if (got == 0) {
      if (error != 0) {
        head.Shorten(old_size + filled);
        return false;
      }
      // Shorter now than when it was opened.
      at_end = true;
      break;
    }
    filled += got;
  }
  head.Shorten(old_size + filled);
  at_end = at_end || head.End() >= size;
  return true;
}

// The encodings in which a byte below 0x40 always stands for itself.
bool IsAsciiSafe(std::string_view encoding) {
  return encoding != "UTF-16LE" && encoding != "UTF-16BE" && encoding != "ISO-2022-JP" &&
         encoding != "replacement";
}

// One page read for its title, block by block, into its head.
class PageRead {
 public:
  // With place, where the title element begins is looked for too.
  PageRead(OpenedFile& file, HeadBytes& head, std::size_t most_head_bytes, int& error,
           TitlePlace* place)
      : file_(file),
        head_(head),
        most_(most_head_bytes),
        most_with_title_(most_head_bytes + std::min(most_head_bytes, SIZE_MAX - most_head_bytes)),
        error_(error),
        place_(place) {}

  // The first bytes, which the encoding is taken from: this many, or the whole of a smaller
  // page, however the reads come.
  bool ReadFirst() { return Read(std::min(kBrowserTitleSniffedBytes, most_)); }

  enum class Quick { kSettled, kForTheParser, kReadFailed };
  // The title where it is plain to see, or none where no "<title" stands in the page's
  // bytes; kForTheParser, with the page's head from its start, for everything else.
  Quick QuickTitle(const SniffedEncoding& sniffed, std::optional<std::string>& title);
  // The title as the parser finds it in the head and the blocks after it.
  bool ParsedTitle(const SniffedEncoding& sniffed, std::optional<std::string>& title);

 private:
  bool Read(std::size_t count) { return ReadOn(file_, head_, count, at_end_, error_); }
  bool ReadBlock() { return Read(std::min(kBlockSize, most_ - head_.End())); }
  // Nothing more will be read.
  bool Last() const { return at_end_ || head_.End() >= most_; }
  // Where a title element is still open at the last bytes read: whether the page is read
  // on, to the title's own bound.
  bool ReadOnForTheTitle() {
    if (at_end_ || most_ == most_with_title_) {
      return false;
    }
    most_ = most_with_title_;
    return true;
  }
  void Found(const BrowserTitleFound& found, std::optional<std::string>& title) const {
    title = found.title;
    if (place_ != nullptr) {
      *place_ = found.place;
    }
  }
  // The page from its start again, as far as it had been read.
  bool ReadAnew() {
    const std::size_t end = head_.End();
    if (!file_.Rewind(error_)) {
      return false;
    }
    head_.Clear();
    at_end_ = false;
    return Read(end);
  }

  OpenedFile& file_;
  HeadBytes& head_;
  std::size_t most_;
  const std::size_t most_with_title_;
  int& error_;
  TitlePlace* const place_;
  bool at_end_ = false;
};

PageRead::Quick PageRead::QuickTitle(const SniffedEncoding& sniffed,
                                     std::optional<std::string>& title) {
  PlainTitleScan scan;
  // Where a "<title" may stand that the scan has not come to: until one does, the scan
  // waits, since nothing before it can change the page's title.
  std::size_t no_tag_before = 0;
  for (;;) {
    const bool last = Last();
    const std::string_view page =
        head_.View().substr(head_.dropped() == 0 ? sniffed.mark_bytes : 0);
    if (!scan.title_start &&
        FindTagInAnyCase(page, kTitleStart, std::max(scan.at, no_tag_before)) ==
            std::string_view::npos) {
      if (last) {
        return Quick::kSettled;
      }
      // Before the scan has begun, only the last bytes searched are needed again, where a
      // tag may begin that the next block completes: a long page without a title is read
      // through one block's room, and one whose "<title" comes late is read anew.
      if (scan.at == 0 && head_.size() >= kBlockSize) {
        head_.KeepLast(kTitleStart.size() - 1);
        no_tag_before = 0;
      } else {
        no_tag_before = page.size() >= 6 ? page.size() - 6 : 0;
      }
      if (!ReadBlock()) {
        return Quick::kReadFailed;
      }
      continue;
    }
    // A "<title" after the bytes let go: the scan needs the page from its start.
    if (head_.dropped() != 0) {
      if (!ReadAnew()) {
        return Quick::kReadFailed;
      }
      no_tag_before = 0;
      continue;
    }
    const PlainTitle plain = ScanPlainTitle(page, scan, last);
    if (plain.kind == PlainTitle::Kind::kTitle && last &&
        plain.text.data() + plain.text.size() == page.data() + page.size() && ReadOnForTheTitle()) {
      if (!ReadBlock()) {
        return Quick::kReadFailed;
      }
      continue;
    }
    if (plain.kind == PlainTitle::Kind::kTitle) {
      const bool utf8 = sniffed.encoding == "UTF-8";
      const std::string decoded = utf8 ? std::string() : DecodeToUtf8(plain.text, sniffed.encoding);
      title = PlainTitleText(utf8 ? plain.text : decoded);
      if (place_ != nullptr) {
        // The page is held from its start since the scan began.
        *place_ = PlaceInBytes(page, scan.tag_start, sniffed.encoding);
      }
      return Quick::kSettled;
    }
    if (plain.kind != PlainTitle::Kind::kNeedsMore || last) {
      return Quick::kForTheParser;
    }
    if (!ReadBlock()) {
      return Quick::kReadFailed;
    }
  }
}

bool PageRead::ParsedTitle(const SniffedEncoding& sniffed, std::optional<std::string>& title) {
  // UTF-16 holds no "<title" byte for byte: such a page is parsed as far as the bound, and
  // as far as the title's own where a title is still open there.
  const bool searchable = sniffed.encoding != "UTF-16LE" && sniffed.encoding != "UTF-16BE";
  std::size_t first_open = std::string_view::npos;
  std::size_t open_from = 0;
  std::size_t close_from = 0;
  for (;;) {
    const std::string_view head = head_.View();
    if (searchable && first_open == std::string_view::npos) {
      first_open = FindTagInAnyCase(head, kTitleStart, open_from);
      // A tag that the next block completes begins in the last bytes searched.
      open_from = head.size() >= 6 ? head.size() - 6 : 0;
      close_from = first_open + 1;
    }
    // Each "</title" after the first "<title" may end the title element: parsed up to the
    // byte after it, the title is settled there, or that tag ended no title and the next is
    // tried.
    while (searchable && first_open != std::string_view::npos) {
      const std::size_t close = FindTagInAnyCase(head, "</title", close_from);
      if (close == std::string_view::npos || close + 8 > head.size()) {
        close_from = close == std::string_view::npos
                         ? std::max(close_from, head.size() >= 7 ? head.size() - 7 : 0)
                         : close;
        break;
      }
      const BrowserTitleFound found =
          BrowserTitle(head.substr(0, close + 8), sniffed, place_ != nullptr);
      if (found.settled) {
        Found(found, title);
        return true;
      }
      close_from = close + 1;
    }
    if (Last()) {
      if (searchable && first_open == std::string_view::npos) {
        return true;
      }
      // A title that runs to the end of what was read, or none; one that the bound cuts is
      // read on.
      const BrowserTitleFound found = BrowserTitle(head, sniffed, place_ != nullptr);
      if (!found.title || found.settled || !ReadOnForTheTitle()) {
        Found(found, title);
        return true;
      }
    }
    if (!ReadBlock()) {
      return false;
    }
  }
}

}  // namespace

bool ReadBrowserTitle(OpenedFile& file, std::optional<std::string>& title, int& error,
                      std::size_t most_head_bytes, TitlePlace* place,
                      std::optional<std::string_view> transport) {
  title.reset();
  if (place != nullptr) {
    *place = TitlePlace();
  }
  // A thread reads its pages into one buffer, which keeps its room from page to page up
  // to a few blocks: the head of a page with a title of megabytes is let go once read, so
  // that each thread does not hold one.
  thread_local HeadBytes head;
  head.Clear();
  struct TrimAfterPage {
    HeadBytes& head;
    ~TrimAfterPage() { head.Trim(4 * kBlockSize); }
  } const trim{head};
  PageRead read(file, head, most_head_bytes, error, place);
  if (!read.ReadFirst()) {
    return false;
  }
  const SniffedEncoding sniffed = SniffEncoding(head.View(), transport);
  // Most pages: the title is plain to see, and the parser is not needed.
  if (IsAsciiSafe(sniffed.encoding)) {
    switch (read.QuickTitle(sniffed, title)) {
      case PageRead::Quick::kSettled:
        return true;
      case PageRead::Quick::kReadFailed:
        return false;
      case PageRead::Quick::kForTheParser:
        break;
    }
  }
  return read.ParsedTitle(sniffed, title);
}

std::optional<Text> ExtractBrowserTitle(const Text& path, FileSystem& file_system) {
  const std::unique_ptr<OpenedFile> file = OpenForReading(path, file_system);
  try {
    std::optional<std::string> title;
    int error = 0;
    if (!ReadBrowserTitle(*file, title, error)) {
      ThrowReadFailure(path, error, file_system);
    }
    return title;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

}  // namespace htmltitles
