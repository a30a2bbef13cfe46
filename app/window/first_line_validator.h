// Keeps the directory box on one line: text put into it that holds a line break, as a path
// copied from a terminal brings its own, adds only its first line. Typing never brings one.
#pragma once

#include <QValidator>

namespace htmltitles {

class FirstLineValidator final : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

}  // namespace htmltitles
