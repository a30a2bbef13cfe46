#include "browser_title_read.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "browser_title.h"
#include "core/exceptions.h"
#include "core/file_reading.h"
#include "core/tag_search.h"
#include "core/text_operations.h"
#include "encoding_sniffing.h"
#include "plain_title_scan.h"
#include "text_decoding.h"

namespace htmltitles {
namespace {

// The encoding is taken from this many first bytes, or the whole of a smaller page, however
// the reads come: the outcome never depends on how far a read got.
constexpr std::size_t kSniffedBytes = 4 * 1024;
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::string_view kTitleStart = "<title";

// Where tag, "<" and a lower-case name, next stands in text from at on, in any letter case.
std::size_t FindTag(std::string_view text, std::string_view tag, std::size_t at) {
  if (text.size() < tag.size()) {
    return std::string_view::npos;
  }
  const char* const begin = text.data();
  const char* const last = begin + (text.size() - tag.size() + 1);
  for (const char* p = begin + std::min(at, text.size()); p < last; ++p) {
    p = NextNamedTagCandidate(p, last, tag, ByteSearch::kVector);
    if (p == last) {
      break;
    }
    std::size_t same = 2;
    while (same < tag.size() && LowerAsciiByte(p[same]) == tag[same]) {
      ++same;
    }
    if (same == tag.size()) {
      return static_cast<std::size_t>(p - begin);
    }
  }
  return std::string_view::npos;
}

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
      std::memcpy(room.get(), room_.get(), size_);
      room_ = std::move(room);
      capacity_ = capacity;
    }
    char* const end = room_.get() + size_;
    size_ += count;
    return end;
  }
  void Shorten(std::size_t size) { size_ = std::min(size, size_); }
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

// A title's text that the HTML parser takes as it is, but for its references: no NUL and
// none of the code points that the parser replaces (control characters, noncharacters); a
// 4-byte sequence is left to the parser too.
bool TakenAsItIs(std::string_view text) {
  // The bytes that need a closer look: controls, DEL, the leads of what may be replaced.
  static const std::array<bool, 256> kCloser = [] {
    std::array<bool, 256> closer{};
    for (int byte = 0; byte < 0x20; ++byte) {
      closer[byte] = byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r';
    }
    closer[0x7F] = closer[0xC2] = closer[0xEF] = true;
    for (int byte = 0xF0; byte < 0x100; ++byte) {
      closer[byte] = true;
    }
    return closer;
  }();
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!kCloser[byte]) {
      continue;
    }
    if (byte == 0x7F || byte >= 0xF0 ||
        (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r')) {
      return false;
    }
    if (at + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[at + 1]);
      if ((byte == 0xC2 && next >= 0x80 && next <= 0x9F) || (byte == 0xEF && next == 0xB7)) {
        return false;
      }
      if (byte == 0xEF && next == 0xBF && at + 2 < text.size() &&
          static_cast<unsigned char>(text[at + 2]) >= 0xBE) {
        return false;
      }
    }
  }
  return true;
}

bool IsAsciiAlphanumeric(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
         (byte >= 'A' && byte <= 'Z');
}

// Decodes, in place, the references in text that need neither the table of names nor the
// parser's corrections: decimal and hexadecimal ones, with their semicolon, of a plain
// character of the Basic Multilingual Plane, and the commonest names with theirs; each is
// longer than its character. An "&" that begins no reference stays. False, text in part
// decoded, for any other reference: the parser decodes that.
bool DecodeSimpleReferences(std::string& text) {
  std::size_t out = text.find('&');
  if (out == std::string::npos) {
    return true;
  }
  struct Name {
    std::string_view name;
    std::uint32_t code_point;
  };
  static constexpr Name kNames[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"nbsp;", 0xA0}};
  std::string character;
  for (std::size_t at = out; at < text.size();) {
    const std::size_t amp = std::min(text.find('&', at), text.size());
    if (amp != at) {
      std::memmove(text.data() + out, text.data() + at, amp - at);
      out += amp - at;
      at = amp;
      if (at >= text.size()) {
        break;
      }
    }
    if (at + 1 >= text.size() || (text[at + 1] != '#' && !IsAsciiAlphanumeric(text[at + 1]))) {
      text[out++] = text[at++];
      continue;
    }
    const std::string_view rest = std::string_view(text).substr(at + 1);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (rest[0] == '#') {
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      const std::size_t first = hex ? 2 : 1;
      std::size_t digit = first;
      while (digit < rest.size() && digit - first < 6) {
        const char c = rest[digit];
        int d = -1;
        if (c >= '0' && c <= '9') {
          d = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
          d = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
          d = c - 'A' + 10;
        }
        if (d < 0) {
          break;
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        ++digit;
      }
      const bool plain = (value >= 0x20 && value < 0x7F) || (value >= 0xA0 && value < 0xD800) ||
                         (value >= 0xE000 && value < 0xFDD0) || (value > 0xFDEF && value < 0xFFFE);
      if (digit > first && digit < rest.size() && rest[digit] == ';' && plain) {
        length = digit + 1;
      }
    } else {
      for (const Name& name : kNames) {
        if (rest.starts_with(name.name)) {
          value = name.code_point;
          length = name.name.size();
          break;
        }
      }
    }
    if (length == 0) {
      return false;
    }
    character.clear();
    AppendUtf8(character, value);
    std::memcpy(text.data() + out, character.data(), character.size());
    out += character.size();
    at += 1 + length;
  }
  text.resize(out);
  return true;
}

// The encodings in which a byte below 0x40 always stands for itself.
bool IsAsciiSafe(std::string_view encoding) {
  return encoding != "UTF-16LE" && encoding != "UTF-16BE" && encoding != "ISO-2022-JP" &&
         encoding != "replacement";
}

}  // namespace

bool ReadBrowserTitle(OpenedFile& file, std::optional<std::string>& title, int& error,
                      std::size_t most_head_bytes) {
  title.reset();
  // A thread reads its pages into one buffer, which keeps its room from page to page.
  thread_local HeadBytes head;
  head.Clear();
  bool at_end = false;
  if (!ReadOn(file, head, std::min(kSniffedBytes, most_head_bytes), at_end, error)) {
    return false;
  }
  const SniffedEncoding sniffed = SniffEncoding(head.View());
  // Most pages: the title is plain to see, and the parser is not needed.
  if (IsAsciiSafe(sniffed.encoding)) {
    PlainTitleScan scan;
    // Where a "<title" may stand that the scan has not come to: until one does, the scan
    // waits, since nothing before it can change the page's title.
    std::size_t no_tag_before = 0;
    for (;;) {
      const bool last = at_end || head.End() >= most_head_bytes;
      const std::string_view page =
          head.View().substr(head.dropped() == 0 ? sniffed.mark_bytes : 0);
      if (!scan.title_start &&
          FindTag(page, kTitleStart, std::max(scan.at, no_tag_before)) == std::string_view::npos) {
        if (last) {
          return true;
        }
        // Before the scan has begun, only the last bytes searched are needed again, where a
        // tag may begin that the next block completes: a long page without a title is read
        // through one block's room, and one whose "<title" comes late is read anew.
        if (scan.at == 0 && head.size() >= kBlockSize) {
          head.KeepLast(kTitleStart.size() - 1);
          no_tag_before = 0;
        } else {
          no_tag_before = page.size() >= 6 ? page.size() - 6 : 0;
        }
        if (!ReadOn(file, head, std::min(kBlockSize, most_head_bytes - head.End()), at_end,
                    error)) {
          return false;
        }
        continue;
      }
      if (head.dropped() != 0) {
        const std::size_t end = head.End();
        if (!file.Rewind(error)) {
          return false;
        }
        head.Clear();
        at_end = false;
        if (!ReadOn(file, head, end, at_end, error)) {
          return false;
        }
        no_tag_before = 0;
        continue;
      }
      const PlainTitle plain = ScanPlainTitle(page, scan, last);
      if (plain.kind == PlainTitle::Kind::kTitle) {
        std::string text = DecodeToUtf8(plain.text, sniffed.encoding);
        if (TakenAsItIs(text) && DecodeSimpleReferences(text)) {
          StripAndCollapse(text);
          title = std::move(text);
          return true;
        }
      }
      if (plain.kind != PlainTitle::Kind::kNeedsMore || last) {
        break;
      }
      if (!ReadOn(file, head, std::min(kBlockSize, most_head_bytes - head.End()), at_end, error)) {
        return false;
      }
    }
  }
  // UTF-16 holds no "<title" byte for byte: such a page is parsed as far as the bound.
  const bool searchable = sniffed.encoding != "UTF-16LE" && sniffed.encoding != "UTF-16BE";
  std::size_t first_open = std::string_view::npos;
  std::size_t open_from = 0;
  std::size_t close_from = 0;
  for (;;) {
    if (searchable && first_open == std::string_view::npos) {
      first_open = FindTag(head.View(), kTitleStart, open_from);
      // A tag that the next block completes begins in the last bytes searched.
      open_from = head.size() >= 6 ? head.size() - 6 : 0;
      close_from = first_open + 1;
    }
    // Each "</title" after the first "<title" may end the title element: parsed up to the
    // byte after it, the title is settled there, or that tag ended no title and the next is
    // tried.
    while (searchable && first_open != std::string_view::npos) {
      const std::size_t close = FindTag(head.View(), "</title", close_from);
      if (close == std::string_view::npos || close + 8 > head.size()) {
        close_from = close == std::string_view::npos
                         ? std::max(close_from, head.size() >= 7 ? head.size() - 7 : 0)
                         : close;
        break;
      }
      const BrowserTitleFound found = BrowserTitle(head.View().substr(0, close + 8), sniffed);
      if (found.settled) {
        title = found.title;
        return true;
      }
      close_from = close + 1;
    }
    if (at_end || head.End() >= most_head_bytes) {
      break;
    }
    if (!ReadOn(file, head, std::min(kBlockSize, most_head_bytes - head.size()), at_end, error)) {
      return false;
    }
  }
  // A title that runs to the end of what was read, or none.
  if (!searchable || first_open != std::string_view::npos) {
    title = BrowserTitle(head.View(), sniffed).title;
  }
  return true;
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
