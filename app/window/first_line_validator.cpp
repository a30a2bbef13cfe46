#include "first_line_validator.h"

#include <QRegularExpression>

namespace htmltitles {

QValidator::State FirstLineValidator::validate(QString& input, int& pos) const {
  const qsizetype line_break = input.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (line_break < 0) {
    return Acceptable;
  }
  // The box held no line break before: the text just put in brought it, and that text ends
  // at the caret. What stood after the caret stays.
  const qsizetype end = pos > line_break ? pos : input.size();
  input.remove(line_break, end - line_break);
  pos = static_cast<int>(line_break);
  return Acceptable;
}

}  // namespace htmltitles
