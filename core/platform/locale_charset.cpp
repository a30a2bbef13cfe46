/*
 * Finds the charset of the environment's locale and turns UTF-8 texts into it. The name that
 * EnvironmentCharset gives serves both FixedTextInCharset, which tries iconv and falls back on
 * ASCII spellings of German letters, and LeadBytesOfCharset, which looks it up among known
 * double-byte sets. No state is kept between calls: each conversion opens and closes its own iconv
 * handle.
 */
#include "core/platform/locale_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

namespace htmltitles {
namespace {

// An empty codeset counts as ASCII too; glibc's C locale reports the name ANSI_X3.4-1968.
bool IsAsciiCodeset(std::string_view codeset) {
  const std::string name(codeset);
  return name.empty() || name == "ANSI_X3.4-1968" || strcasecmp(name.c_str(), "ASCII") == 0 ||
         strcasecmp(name.c_str(), "US-ASCII") == 0;
}

class Converter {
 public:
  explicit Converter(const std::string& charset) : handle_(iconv_open(charset.c_str(), "UTF-8")) {}
  ~Converter() {
    if (valid()) {
      iconv_close(handle_);
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open reports failure as -1 cast to iconv_t, not as null; such a handle must reach
  // neither iconv nor iconv_close.
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // The whole text converted, or nothing when any of it cannot be.
  std::optional<Text> Convert(std::string_view utf8) {
    Text out;
    std::array<char, 256> buffer;
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    for (;;) {
      char* at = buffer.data();
      std::size_t out_left = buffer.size();
      // Once the input is used up, a call without input flushes: a stateful charset then writes
      // the bytes that return it to its initial state.
      const std::size_t result = in_left == 0 ? iconv(handle_, nullptr, nullptr, &at, &out_left)
                                              : iconv(handle_, &in, &in_left, &at, &out_left);
      out.append(buffer.data(), static_cast<std::size_t>(at - buffer.data()));
      if (result == static_cast<std::size_t>(-1)) {
        // The buffer was full. Its bytes are already in out and in stands past what was converted,
        // so the loop goes on with an empty buffer.
        if (errno == E2BIG) {
          continue;
        }
        return std::nullopt;
      }
      // An irreversible conversion is a letter replaced by something else.
      if (result != 0) {
        return std::nullopt;
      }
      // A pass that wrote bytes is followed by another, so the flush has run before a text with
      // output is returned.
      if (in_left == 0 && at == buffer.data()) {
        return out;
      }
    }
  }

 private:
  iconv_t handle_;
};

Text GermanAsciiSpelling(std::string_view utf8) {
  struct Spelling {
    std::string_view letter;
    std::string_view ascii;
  };
  static constexpr Spelling kSpellings[] = {
      {"\xC3\xA4", "ae"}, {"\xC3\xB6", "oe"}, {"\xC3\xBC", "ue"}, {"\xC3\x84", "Ae"},
      {"\xC3\x96", "Oe"}, {"\xC3\x9C", "Ue"}, {"\xC3\x9F", "ss"},
  };
  Text out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    bool replaced = false;
    for (const Spelling& spelling : kSpellings) {
      if (utf8.substr(pos).starts_with(spelling.letter)) {
        out += spelling.ascii;
        pos += spelling.letter.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      out += utf8[pos++];
    }
  }
  return out;
}

}  // namespace

std::string CharsetOfCodeset(std::string_view codeset) {
  return IsAsciiCodeset(codeset) ? std::string("UTF-8") : std::string(codeset);
}

std::string EnvironmentCharset() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    return "UTF-8";
  }
  // The text nl_langinfo_l returns belongs to the locale object, so it is copied before
  // freelocale.
  std::string charset = CharsetOfCodeset(nl_langinfo_l(CODESET, locale));
  freelocale(locale);
  return charset;
}

Text FixedTextInCharset(std::string_view utf8, std::string_view charset) {
  const std::string name(charset);
  if (name == "UTF-8") {
    return Text(utf8);
  }
  Converter converter(name);
  if (converter.valid()) {
    if (std::optional<Text> converted = converter.Convert(utf8)) {
      return *std::move(converted);
    }
  }
  return GermanAsciiSpelling(utf8);
}

std::array<bool, 256> LeadBytesOfCharset(std::string_view charset) {
  std::string name(charset);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  });
  // "Shift_JIS" and "shift-jis" both become SHIFTJIS, and "EUC-KR" becomes EUCKR.
  std::erase_if(name, [](char c) { return c == '-' || c == '_'; });

  std::array<bool, 256> lead{};
  auto mark = [&lead](int first, int last) {
    for (int byte = first; byte <= last; ++byte) {
      lead[byte] = true;
    }
  };
  if (name == "SHIFTJIS" || name == "SJIS" || name == "CP932" || name == "WINDOWS31J") {
    // 0xA0 to 0xDF are left out: the half-width katakana there are single bytes.
    mark(0x81, 0x9F);
    mark(0xE0, 0xFC);
  } else if (name == "GBK" || name == "CP936" || name == "GB2312" || name == "EUCCN" ||
             name == "BIG5" || name == "BIG5HKSCS" || name == "CP950" || name == "EUCKR" ||
             name == "CP949" || name == "UHC") {
    mark(0x81, 0xFE);
  }
  return lead;
}

}  // namespace htmltitles
