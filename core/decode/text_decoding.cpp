#include "core/decode/text_decoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace htmltitles {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Valid sequences as they are, each maximal part of an invalid one as one U+FFFD.
std::string SanitizedUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    // A run of ASCII goes over as it is, eight bytes at a time.
    std::size_t run = at;
    std::uint64_t word = 0;
    while (run + 8 <= bytes.size() &&
           (std::memcpy(&word, bytes.data() + run, 8), (word & 0x8080808080808080u) == 0)) {
      run += 8;
    }
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) {
      ++run;
    }
    out.append(bytes.substr(at, run - at));
    at = run;
    if (at >= bytes.size()) {
      break;
    }
    const auto [length, valid] = Utf8SequenceAt(bytes, at);
    if (valid == length && length != 0) {
      out.append(bytes.substr(at, length));
      at += length;
    } else {
      out += kReplacement;
      at += valid == 0 ? 1 : valid;
    }
  }
  return out;
}

// The C library's name for the decoder that a multi-byte encoding of the standard follows.
const char* IconvName(std::string_view encoding) {
  struct Name {
    std::string_view encoding;
    const char* iconv;
  };
  static constexpr Name kNames[] = {
      {"UTF-16LE", "UTF-16LE"}, {"UTF-16BE", "UTF-16BE"},       {"Big5", "BIG5-HKSCS"},
      {"EUC-JP", "EUC-JP"},     {"ISO-2022-JP", "ISO-2022-JP"}, {"Shift_JIS", "CP932"},
      {"EUC-KR", "CP949"},
  };
  for (const Name& name : kNames) {
    if (name.encoding == encoding) {
      return name.iconv;
    }
  }
  return nullptr;
}

struct SingleByteTable {
  std::string_view encoding;
  std::array<std::uint16_t, 128> code_points;
};

constexpr SingleByteTable kSingleByteTables[] = {
#include "core/decode/single_byte_tables.inc"
};

const SingleByteTable* SingleByteTableOf(std::string_view encoding) {
  for (const SingleByteTable& table : kSingleByteTables) {
    if (table.encoding == encoding) {
      return &table;
    }
  }
  return nullptr;
}

std::string ThroughTable(std::string_view bytes, const SingleByteTable& table) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) {
      out += byte;
    } else {
      AppendUtf8(out, table.code_points[value - 0x80]);
    }
  }
  return out;
}

// The descriptors a thread has opened, kept for its next pages: opening one costs more than
// decoding a title.
class IconvDescriptors {
 public:
  IconvDescriptors() = default;
  IconvDescriptors(const IconvDescriptors&) = delete;
  IconvDescriptors& operator=(const IconvDescriptors&) = delete;
  ~IconvDescriptors() {
    for (const auto& [name, descriptor] : open_) {
      iconv_close(descriptor);
    }
  }

  // A descriptor to UTF-8 from name in its initial state, or nothing.
  std::optional<iconv_t> To8From(const char* name) {
    for (const auto& [open_name, descriptor] : open_) {
      if (open_name == name) {
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
        return descriptor;
      }
    }
    const iconv_t opened = iconv_open("UTF-8", name);
    if (opened == reinterpret_cast<iconv_t>(-1)) {
      return std::nullopt;
    }
    open_.emplace_back(name, opened);
    return opened;
  }

 private:
  std::vector<std::pair<const char*, iconv_t>> open_;
};

// Appends the bytes decoded through the C library's decoder for the encoding.
void AppendThroughIconv(std::string& out, std::string_view bytes, const char* name) {
  thread_local IconvDescriptors descriptors;
  const std::optional<iconv_t> descriptor = descriptors.To8From(name);
  if (!descriptor) {
    out += SanitizedUtf8(bytes);
    return;
  }
  const std::size_t start = out.size();
  // Three bytes of UTF-8 for each one, or for each two of a double-byte encoding, at most
  // in most text; E2BIG makes room for more.
  out.resize(start + bytes.size() * 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* to = out.data() + start;
  std::size_t to_left = out.size() - start;
  while (in_left != 0) {
    if (iconv(*descriptor, &in, &in_left, &to, &to_left) != static_cast<std::size_t>(-1)) {
      break;
    }
    if (errno == E2BIG) {
      const std::size_t used = static_cast<std::size_t>(to - out.data());
      out.resize(out.size() * 2);
      to = out.data() + used;
      to_left = out.size() - used;
      continue;
    }
    // A sequence the encoding does not map, or one that the end of the bytes cuts off.
    const std::string_view replacement = kReplacement;
    if (to_left < replacement.size()) {
      const std::size_t used = static_cast<std::size_t>(to - out.data());
      out.resize(out.size() * 2 + replacement.size());
      to = out.data() + used;
      to_left = out.size() - used;
    }
    to = std::copy(replacement.begin(), replacement.end(), to);
    to_left -= replacement.size();
    if (errno == EINVAL) {
      break;
    }
    ++in;
    --in_left;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

struct Gb18030Range {
  std::uint32_t pointer;
  std::uint32_t code_point;
};

constexpr Gb18030Range kGb18030Ranges[] = {
#include "core/decode/gb18030_ranges.inc"
};

// The code point of a four-byte pointer by the standard's ranges, or nothing.
std::optional<std::uint32_t> Gb18030RangesCodePoint(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) {
    return std::nullopt;
  }
  if (pointer >= 189000) {
    return 0x10000 + pointer - 189000;
  }
  if (pointer == 7457) {
    return 0xE7C7;
  }
  const Gb18030Range* const range =
      std::upper_bound(
          std::begin(kGb18030Ranges), std::end(kGb18030Ranges), pointer,
          [](std::uint32_t key, const Gb18030Range& entry) { return key < entry.pointer; }) -
      1;
  return range->code_point + pointer - range->pointer;
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// gb18030 as the standard decodes it: its four-byte sequences by the standard's ranges, which
// the C library's decoder does not all follow, byte 0x80 as the euro sign, and the two-byte
// sequences through the C library. Each sequence is found where the standard's decoder
// finds it, and the bytes between go to the C library whole.
std::string ThroughGb18030(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t through_iconv = 0;
  const auto flush = [&](std::size_t end) {
    if (end > through_iconv) {
      AppendThroughIconv(out, bytes.substr(through_iconv, end - through_iconv), "GB18030");
    }
  };
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x80) {
      flush(at);
      AppendUtf8(out, 0x20AC);
      through_iconv = ++at;
      continue;
    }
    if (!InRange(byte, 0x81, 0xFE) || at + 1 >= bytes.size()) {
      ++at;
      continue;
    }
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if (!InRange(second, 0x30, 0x39)) {
      // Two bytes, or a lead byte whose error leaves the ASCII byte after it to stand alone.
      at += 2;
      continue;
    }
    if (at + 3 >= bytes.size() || !InRange(static_cast<unsigned char>(bytes[at + 2]), 0x81, 0xFE) ||
        !InRange(static_cast<unsigned char>(bytes[at + 3]), 0x30, 0x39)) {
      // An error, after which the standard reads on from the second byte.
      ++at;
      continue;
    }
    const std::uint32_t pointer = (((byte - 0x81u) * 10 + (second - 0x30u)) * 126 +
                                   (static_cast<unsigned char>(bytes[at + 2]) - 0x81u)) *
                                      10 +
                                  (static_cast<unsigned char>(bytes[at + 3]) - 0x30u);
    flush(at);
    if (const std::optional<std::uint32_t> code_point = Gb18030RangesCodePoint(pointer)) {
      AppendUtf8(out, *code_point);
    } else {
      out += kReplacement;
    }
    at += 4;
    through_iconv = at;
  }
  flush(bytes.size());
  return out;
}

}  // namespace

Utf8Sequence Utf8SequenceAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return {1, 1};
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {0, 0};
  }
  std::size_t valid = 1;
  while (valid < length && at + valid < bytes.size()) {
    const auto next = static_cast<unsigned char>(bytes[at + valid]);
    if (next < (valid == 1 ? low : 0x80) || next > (valid == 1 ? high : 0xBF)) {
      break;
    }
    ++valid;
  }
  return {length, valid};
}

void AppendUtf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding) {
  if (encoding == "UTF-8") {
    return SanitizedUtf8(bytes);
  }
  if (encoding == "replacement") {
    return bytes.empty() ? std::string() : std::string(kReplacement);
  }
  if (encoding == "x-user-defined") {
    std::string out;
    for (const char byte : bytes) {
      const auto value = static_cast<unsigned char>(byte);
      AppendUtf8(out, value < 0x80 ? value : 0xF780u + (value - 0x80u));
    }
    return out;
  }
  if (encoding == "gb18030" || encoding == "GBK") {
    return ThroughGb18030(bytes);
  }
  if (const char* const name = IconvName(encoding)) {
    std::string out;
    AppendThroughIconv(out, bytes, name);
    return out;
  }
  // The single-byte encodings, and windows-1252 for a name that is none of the standard's.
  const SingleByteTable* table = SingleByteTableOf(encoding);
  return ThroughTable(bytes, table != nullptr ? *table : *SingleByteTableOf("windows-1252"));
}

std::size_t CodePointCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    count += static_cast<std::size_t>((static_cast<unsigned char>(byte) & 0xC0) != 0x80);
  }
  return count;
}

}  // namespace htmltitles
