/*
 * Runs a handler and turns a standard or program exception from it into a critical message box
 * instead of letting it reach the caller. The catch clauses only note the text; the box opens
 * after them.
 */
#include "exception_box.h"

#include <QCoreApplication>
#include <new>
#include <optional>

#include "app/locale_text_codec.h"
#include "app/message_box.h"
#include "core/exception_text.h"
#include "core/exceptions.h"

namespace htmltitles {

void RunShowingExceptions(QWidget& owner, const LocaleTextCodec& codec,
                          const std::function<void()>& handler) {
  std::optional<Text> message;
  try {
    handler();
  } catch (const Exception& error) {
    message = error.Message();
  } catch (const std::bad_alloc&) {
    // This clause has to precede the std::exception one, which would also match bad_alloc and show
    // the library's own wording.
    message = EOutOfMemory().Message();
  } catch (const std::exception& error) {
    message = error.what();
  }
  // Tests for an exception, not for text: an empty message still gets its box.
  if (message) {
    ShowExceptionBox(owner, codec, *message);
  }
}

void ShowExceptionBox(QWidget& owner, const LocaleTextCodec& codec, std::string_view message) {
  ShowCriticalBox(&owner, QCoreApplication::applicationName(),
                  codec.Decode(MessageForDisplay(message)));
}

}  // namespace htmltitles
