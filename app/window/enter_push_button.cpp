#include "app/window/enter_push_button.h"

#include <QKeyEvent>

namespace htmltitles {

EnterPushButton::EnterPushButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {}

void EnterPushButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad's Enter carries the keypad modifier, which does not count.
  const bool modified = event->modifiers().testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier |
                                                        Qt::AltModifier | Qt::MetaModifier);
  if (enter && !modified) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace htmltitles
