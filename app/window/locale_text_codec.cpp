#include "app/window/locale_text_codec.h"

#include <langinfo.h>

#include <QByteArrayView>
#include <string>

#include "core/platform/locale_charset.h"

namespace htmltitles {
namespace {

// Each text is decoded on its own, and a byte order mark at its start is a character of the
// text (U+FEFF), not a mark to drop: a title may begin with one.
constexpr auto kStateless = QStringConverter::Flag::Stateless;
constexpr auto kDecoding = kStateless | QStringConverter::Flag::ConvertInitialBom;

// The charset of the locale in force, as the core reads its own texts.
template <typename Converter>
Converter LocaleConverter(QStringConverter::Flags flags) {
  const std::string charset = CharsetOfCodeset(nl_langinfo(CODESET));
  Converter converter(charset.c_str(), flags);
  if (!converter.isValid()) {
    converter = Converter(QStringConverter::Utf8, flags);
  }
  return converter;
}

}  // namespace

LocaleTextCodec::LocaleTextCodec()
    : encoder_(LocaleConverter<QStringEncoder>(kStateless)),
      decoder_(LocaleConverter<QStringDecoder>(kDecoding)) {}

Text LocaleTextCodec::Encode(const QString& text) const {
  const QByteArray bytes = encoder_.encode(text);
  return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString LocaleTextCodec::Decode(std::string_view bytes) const {
  return decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace htmltitles
