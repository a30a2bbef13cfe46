#include "locale_text_codec.h"

#include <langinfo.h>

#include <QByteArrayView>
#include <string>

#include "core/platform/locale_charset.h"

namespace htmltitles {
namespace {

constexpr auto kStateless = QStringConverter::Flag::Stateless;

// The charset of the locale in force, as the core reads its own texts.
template <typename Converter>
Converter LocaleConverter() {
  const std::string charset = CharsetOfCodeset(nl_langinfo(CODESET));
  Converter converter(charset.c_str(), kStateless);
  if (!converter.isValid()) {
    converter = Converter(QStringConverter::Utf8, kStateless);
  }
  return converter;
}

}  // namespace

LocaleTextCodec::LocaleTextCodec()
    : encoder_(LocaleConverter<QStringEncoder>()), decoder_(LocaleConverter<QStringDecoder>()) {}

Text LocaleTextCodec::Encode(const QString& text) const {
  const QByteArray bytes = encoder_.encode(text);
  return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString LocaleTextCodec::Decode(std::string_view bytes) const {
  return decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace htmltitles
