#include "exception_box.h"

#include <QCoreApplication>
#include <optional>

#include "app/window/locale_text_codec.h"
#include "app/window/message_box.h"
#include "core/exception_text.h"

namespace htmltitles {

void RunShowingExceptions(QWidget& owner, const LocaleTextCodec& codec,
                          const std::function<void()>& handler) {
  std::optional<Text> message;
  try {
    handler();
  } catch (const std::exception&) {
    message = DescribeException(std::current_exception()).message;
  }
  if (message) {
    ShowExceptionBox(owner, codec, *message);
  }
}

void ShowExceptionBox(QWidget& owner, const LocaleTextCodec& codec, std::string_view message) {
  ShowCriticalBox(&owner, QCoreApplication::applicationName(),
                  codec.Decode(MessageForDisplay(message)));
}

}  // namespace htmltitles
