#include "app/program/x11_icon_name.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

namespace htmltitles {
namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// ICCCM's STRING is Latin-1; a text outside it goes as UTF8_STRING, which readers of the
// freedesktop era accept.
bool IsLatin1(const QString& text) {
  for (const QChar character : text) {
    if (character.unicode() > 0xFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

void SetX11IconName(QWidget& window, const QString& text) {
  // Other platforms may answer for X too, offscreen with a null connection.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    return;
  }
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) {
    return;
  }
  const auto id = static_cast<xcb_window_t>(window.winId());
  const bool latin1 = IsLatin1(text);
  const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
  const xcb_atom_t type =
      latin1 ? xcb_atom_t{XCB_ATOM_STRING} : InternAtom(connection, "UTF8_STRING");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME, type, 8,
                      static_cast<std::uint32_t>(bytes.size()), bytes.constData());
  xcb_flush(connection);
}

}  // namespace htmltitles
