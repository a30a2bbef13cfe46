// The window's icon text in the older of X's two properties. Qt sets _NET_WM_ICON_NAME from
// QWidget::setWindowIconText, but not WM_ICON_NAME, which pagers and taskbars that predate
// the freedesktop hints read instead.
#pragma once

#include <QString>

class QWidget;

namespace htmltitles {

// Sets WM_ICON_NAME of the window's X window (made here if it does not exist yet); does
// nothing on a platform other than X (xcb).
void SetX11IconName(QWidget& window, const QString& text);

}  // namespace htmltitles
