#include "app/window/one_line_text.h"

#include <algorithm>

namespace htmltitles {
namespace {

constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

// The four sit in two pairs; one comparison passes the code units below U+2028, which are
// nearly all of an ordinary title.
bool BreaksTheLine(char16_t unit) {
  return unit >= QChar::LineSeparator &&
         (unit <= QChar::ParagraphSeparator || unit == kFrameStart || unit == kFrameEnd);
}

}  // namespace

void KeepOnOneLine(QString& text) {
  const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* const end = begin + text.size();
  const char16_t* const first = std::find_if(begin, end, BreaksTheLine);
  if (first == end) {
    return;
  }
  for (qsizetype i = first - begin; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator) {
      text[i] = QChar(u' ');
    } else if (unit == kFrameStart || unit == kFrameEnd) {
      text[i] = QChar::ReplacementCharacter;
    }
  }
}

}  // namespace htmltitles
