/*
 * Turns an exception that ends a handler into a message box. The catch block only records a
 * description; the box opens afterwards, with its text converted to Unicode by one of two routes.
 */
#include "app/window/exception_box.h"

#include <QCoreApplication>
#include <optional>

#include "app/window/locale_text_codec.h"
#include "app/window/message_box.h"
#include "core/failures/exception_text.h"
#include "core/failures/file_reading.h"

namespace htmltitles {

void RunShowingExceptions(QWidget& owner, const LocaleTextCodec& codec,
                          const std::function<void()>& handler) {
  // Stays empty when the handler returns normally, and then no box opens. Anything thrown that is
  // not a std::exception passes on to the caller.
  std::optional<ExceptionText> error;
  try {
    handler();
  } catch (const std::exception&) {
    error = DescribeException(std::current_exception());
  }
  if (error) {
    ShowExceptionBox(owner, codec, *error);
  }
}

namespace {

// The message in UTF-8 from its parts, the path and the reason decoded from the locale's
// charset.
Text Worded(const LocaleTextCodec& codec, const MessageParts& parts) {
  const QByteArray path = codec.Decode(parts.path).toUtf8();
  const QByteArray reason = codec.Decode(parts.reason).toUtf8();
  return FormatFailureMessage(parts.format,
                              Text(path.constData(), static_cast<std::size_t>(path.size())),
                              Text(reason.constData(), static_cast<std::size_t>(reason.size())));
}

}  // namespace

void ShowExceptionBox(QWidget& owner, const LocaleTextCodec& codec, const ExceptionText& error) {
  // Worded returns UTF-8, which fromStdString expects; a message without parts is still in the
  // locale's bytes, so the codec decodes it.
  const QString message =
      error.parts ? QString::fromStdString(MessageForDisplay(Worded(codec, *error.parts)))
                  : codec.Decode(MessageForDisplay(error.message));
  ShowCriticalBox(&owner, QCoreApplication::applicationName(), message);
}

}  // namespace htmltitles
