/*
 * Converts between Qt strings and bytes in the locale's character set. The codeset is asked for
 * once, at construction, so an existing codec keeps its character set if the locale changes later.
 */
#include "locale_text_codec.h"

#include <langinfo.h>

#include <QByteArrayView>

namespace htmltitles {
namespace {

// Makes each call stand alone: an incomplete sequence at the end of one text is not carried into
// the next.
constexpr auto kStateless = QStringConverter::Flag::Stateless;

template <typename Converter>
Converter ConverterFor(const QByteArray& charset) {
  Converter converter(charset.constData(), kStateless);
  // A charset name that Qt cannot convert falls back to UTF-8 rather than leaving an invalid
  // converter.
  if (!converter.isValid()) {
    converter = Converter(QStringConverter::Utf8, kStateless);
  }
  return converter;
}

}  // namespace

QByteArray CharsetForCodeset(const char* codeset) {
  const QByteArrayView name(codeset == nullptr ? "" : codeset);
  // ANSI_X3.4-1968 is glibc's name for plain ASCII, as in the C locale. UTF-8 keeps the ASCII
  // bytes as they are and can encode the other characters too.
  if (name.isEmpty() || name == "ANSI_X3.4-1968" ||
      name.compare("ASCII", Qt::CaseInsensitive) == 0 ||
      name.compare("US-ASCII", Qt::CaseInsensitive) == 0) {
    return "UTF-8";
  }
  return name.toByteArray();
}

LocaleTextCodec::LocaleTextCodec()
    : encoder_(ConverterFor<QStringEncoder>(CharsetForCodeset(nl_langinfo(CODESET)))),
      decoder_(ConverterFor<QStringDecoder>(CharsetForCodeset(nl_langinfo(CODESET)))) {}

Text LocaleTextCodec::Encode(const QString& text) const {
  const QByteArray bytes = encoder_.encode(text);
  return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString LocaleTextCodec::Decode(std::string_view bytes) const {
  return decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace htmltitles
