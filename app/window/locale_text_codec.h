// The crossing between the core's byte texts and Qt's strings: bytes are text in the charset
// of the environment's locale (nl_langinfo(CODESET)). Only whole texts cross, so no state is
// carried from one text to the next.
#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <string_view>

#include "core/text.h"

namespace htmltitles {

class LocaleTextCodec {
 public:
  // Takes the charset of the locale in force; setlocale must have run (QApplication does it).
  LocaleTextCodec();

  Text Encode(const QString& text) const;
  // Bytes that the charset cannot decode show as replacement characters.
  QString Decode(std::string_view bytes) const;

 private:
  mutable QStringEncoder encoder_;
  mutable QStringDecoder decoder_;
};

}  // namespace htmltitles
