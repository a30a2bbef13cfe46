#include "app/window/first_line_validator.h"

#include <algorithm>

namespace htmltitles {

QValidator::State FirstLineValidator::validate(QString& input, int& pos) const {
  const auto found =
      std::find_if(input.cbegin(), input.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
  if (found == input.cend()) {
    return Acceptable;
  }
  const qsizetype line_break = found - input.cbegin();
  // The box held no line break before: the text just put in brought it, and that text ends
  // at the caret. What stood after the caret stays.
  const qsizetype end = pos > line_break ? pos : input.size();
  input.remove(line_break, end - line_break);
  pos = static_cast<int>(line_break);
  return Acceptable;
}

}  // namespace htmltitles
