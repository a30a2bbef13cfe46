#include "app/window/held_input.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>

namespace htmltitles {
namespace {

// What the window system hands a window as the user's input. The widgets get theirs from the
// window, so holding it there holds all of it.
bool IsWindowInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

HeldInput::~HeldInput() {
  Stop();
}

void HeldInput::Hold() {
  if (!holding_) {
    QCoreApplication::instance()->installEventFilter(this);
    holding_ = true;
  }
}

void HeldInput::Stop() {
  if (holding_) {
    QCoreApplication::instance()->removeEventFilter(this);
    holding_ = false;
  }
}

void HeldInput::Release() {
  Stop();
  for (auto& [receiver, event] : held_) {
    if (receiver != nullptr) {
      QCoreApplication::postEvent(receiver, event.release());
    }
  }
  held_.clear();
}

bool HeldInput::eventFilter(QObject* receiver, QEvent* event) {
  const QEvent::Type type = event->type();
  switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      static_cast<QDropEvent*>(event)->ignore();
      return true;
    // Asked of the focus widget before a key reaches its window; the key itself comes later.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
      return true;
    default:
      break;
  }
  if (receiver->isWindowType() && IsWindowInput(type)) {
    held_.emplace_back(receiver, event->clone());
    return true;
  }
  return false;
}

}  // namespace htmltitles
