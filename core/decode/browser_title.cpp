#include "core/decode/browser_title.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/decode/character_references.h"
#include "core/decode/encoding_sniffing.h"
#include "core/decode/plain_title_text.h"
#include "core/decode/text_decoding.h"
#include "core/decode/text_place.h"
#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

// The parse errors are of no use here, and keeping them costs.
const GumboOptions kOptions = [] {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  return options;
}();

struct GumboOutputDeleter {
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kOptions, output); }
};

// The first title element of the HTML namespace in tree order.
const GumboNode* FirstTitle(const GumboNode* root) {
  std::vector<const GumboNode*> pending{root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) {
      continue;
    }
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_TITLE &&
        node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML) {
      return node;
    }
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned int child = children.length; child-- > 0;) {
      pending.push_back(static_cast<const GumboNode*>(children.data[child]));
    }
  }
  return nullptr;
}

// The parser adds up the digits of a numeric reference in an int, so one beyond U+10FFFF
// may come out as bytes of no character, or as another character. Each such reference
// stands for U+FFFD, and its digits are written as that, which the parser reads right; the
// text only gets shorter.
void CapNumericReferences(std::string& text) {
  std::size_t written = text.find("&#");
  if (written == std::string::npos) {
    return;
  }
  std::size_t at = written;
  for (std::size_t amp = written; amp != std::string::npos; amp = text.find("&#", at)) {
    const NumericReference reference = NumericReferenceAt(text, amp);
    std::memmove(text.data() + written, text.data() + at, reference.digits - at);
    written += reference.digits - at;
    const std::string_view digits =
        reference.value > 0x10FFFF
            ? std::string_view(reference.hex ? "FFFD" : "65533")
            : std::string_view(text).substr(reference.digits, reference.end - reference.digits);
    std::memmove(text.data() + written, digits.data(), digits.size());
    written += digits.size();
    at = reference.end;
  }
  std::memmove(text.data() + written, text.data() + at, text.size() - at);
  text.resize(written + text.size() - at);
}

// ASCII whitespace stripped at both ends of text and each inner run collapsed to one space.
void StripAndCollapse(std::string& text) {
  static constexpr std::array<bool, 256> kWhitespace = [] {
    std::array<bool, 256> whitespace{};
    for (int byte = 0; byte < 256; ++byte) {
      whitespace[byte] = IsAsciiWhitespace(static_cast<char>(byte));
    }
    return whitespace;
  }();
  // Without branches, since words and spaces alternate: what is written never overtakes
  // what is read, a space goes before a word that whitespace came before, and none first.
  char* const out = text.data();
  std::size_t written = 0;
  bool space_pending = false;
  for (const char byte : text) {
    const bool whitespace = kWhitespace[static_cast<unsigned char>(byte)];
    out[written] = ' ';
    written += static_cast<std::size_t>(!whitespace && space_pending);
    out[written] = byte;
    written += static_cast<std::size_t>(!whitespace);
    space_pending = whitespace && written != 0;
  }
  text.resize(written);
}

// The text of the element's text children, stripped and collapsed.
std::string CollapsedText(const GumboNode& title) {
  std::string text;
  const GumboVector& children = title.v.element.children;
  for (unsigned int child = 0; child < children.length; ++child) {
    const auto* node = static_cast<const GumboNode*>(children.data[child]);
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
      text += node->v.text.text;
    }
  }
  StripAndCollapse(text);
  return text;
}

// The characters that the parser's input stream replaces with U+FFFD when it reads them as
// they stand: the controls but NUL and ASCII whitespace, and the noncharacters. The HTML
// standard's tokenizer keeps them, as the parser itself keeps them from a reference.
bool ReplacedByTheParser(std::uint32_t code_point) {
  return (code_point >= 0x01 && code_point <= 0x08) || code_point == 0x0B ||
         (code_point >= 0x0E && code_point <= 0x1F) || (code_point >= 0x7F && code_point <= 0x9F) ||
         (code_point >= 0xFDD0 && code_point <= 0xFDEF) || (code_point & 0xFFFE) == 0xFFFE;
}

// The code point of the valid UTF-8 sequence of length bytes at text[at].
std::uint32_t CodePointAt(std::string_view text, std::size_t at, std::size_t length) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t code_point = static_cast<unsigned char>(text[at]) & kLeadBits[length];
  for (std::size_t next = 1; next < length; ++next) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(text[at + next]) & 0x3F);
  }
  return code_point;
}

// Whether kept is the parser's text but for characters that the parser replaced, each of
// which stands in it as U+FFFD. Both are valid UTF-8.
bool KeepsWhatTheParserReplaced(std::string_view kept, std::string_view parsed) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::size_t k = 0;
  std::size_t p = 0;
  while (k < kept.size() && p < parsed.size()) {
    const std::size_t kept_length = std::max<std::size_t>(Utf8SequenceAt(kept, k).length, 1);
    const std::size_t parsed_length = std::max<std::size_t>(Utf8SequenceAt(parsed, p).length, 1);
    if (kept.compare(k, kept_length, parsed, p, parsed_length) != 0 &&
        (parsed.compare(p, parsed_length, kReplacement) != 0 || k + kept_length > kept.size() ||
         !ReplacedByTheParser(CodePointAt(kept, k, kept_length)))) {
      return false;
    }
    k += kept_length;
    p += parsed_length;
  }
  return k == kept.size() && p == parsed.size();
}

// The title's text as the parser gives it, with each U+FFFD that stands for a character the
// parser replaced put back: its source, the text as it stands in the page, made into the
// title by the quick scan's pass, is taken where it agrees with the parser's text on all
// else.
void PutBackWhatTheParserReplaced(const GumboNode& title, std::string& text) {
  if (text.find("\xEF\xBF\xBD") == std::string::npos) {
    return;
  }
  std::string source;
  const GumboVector& children = title.v.element.children;
  for (unsigned int child = 0; child < children.length; ++child) {
    const auto* node = static_cast<const GumboNode*>(children.data[child]);
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
      source.append(node->v.text.original_text.data, node->v.text.original_text.length);
    }
  }
  std::string kept = PlainTitleText(source);
  if (KeepsWhatTheParserReplaced(kept, text)) {
    text = std::move(kept);
  }
}

// Where the start tag whose "<" the parser read at offset of the capped text stands in the
// text before capping (empty where nothing could be capped), which differs from it only in
// the digits of references: at the "<" with as many before it.
TitlePlace PlaceOfStartTag(std::string_view capped, std::string_view uncapped, std::size_t offset) {
  if (offset >= capped.size() || capped[offset] != '<') {
    return {};
  }
  if (uncapped.size() == capped.size()) {
    return PlaceInUtf8(capped, offset);
  }
  std::size_t before = static_cast<std::size_t>(
      std::count(capped.begin(), capped.begin() + static_cast<std::ptrdiff_t>(offset), '<'));
  std::size_t at = uncapped.find('<');
  for (; before != 0; --before) {
    at = uncapped.find('<', at + 1);
  }
  return PlaceInUtf8(uncapped, at);
}

}  // namespace

BrowserTitleFound BrowserTitle(std::string_view head) {
  return BrowserTitle(head, SniffEncoding(head));
}

BrowserTitleFound BrowserTitle(std::string_view head, const SniffedEncoding& sniffed,
                               bool with_place) {
  std::string text = DecodeToUtf8(head.substr(sniffed.mark_bytes), sniffed.encoding);
  // The place counts the characters of the page, the digits that capping drops among them.
  std::string uncapped;
  if (with_place && text.find("&#") != std::string::npos) {
    uncapped = text;
  }
  CapNumericReferences(text);
  const std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
      gumbo_parse_with_options(&kOptions, text.data(), text.size()));
  BrowserTitleFound found;
  if (output == nullptr) {
    return found;
  }
  const GumboNode* title = FirstTitle(output->document);
  if (title == nullptr) {
    return found;
  }
  found.title = CollapsedText(*title);
  PutBackWhatTheParserReplaced(*title, *found.title);
  found.settled = title->v.element.original_end_tag.length != 0;
  if (with_place) {
    found.place = PlaceOfStartTag(text, uncapped.empty() ? std::string_view(text) : uncapped,
                                  title->v.element.start_pos.offset);
  }
  return found;
}

}  // namespace htmltitles
