// The default error display around the window's event handlers. Qt lets an exception that
// leaves a slot break its event loop, so each handler runs inside RunShowingExceptions: an
// error that ends it is shown in the exception box, and the event loop goes on as before.
#pragma once

#include <functional>

#include "core/failures/exception_text.h"

class QWidget;

namespace htmltitles {

class LocaleTextCodec;

// Runs handler; a std::exception that leaves it is shown in the exception box owned by
// owner, worded by DescribeException, after the handler's frames are gone.
void RunShowingExceptions(QWidget& owner, const LocaleTextCodec& codec,
                          const std::function<void()>& handler);

// The exception box: titled with the application title, the message with a "." added when
// its last character sorts after ".". A message kept in its parts is worded from them: its
// fixed text exactly, as the window draws Unicode, the path and the reason from the locale's
// charset.
void ShowExceptionBox(QWidget& owner, const LocaleTextCodec& codec, const ExceptionText& error);

}  // namespace htmltitles
