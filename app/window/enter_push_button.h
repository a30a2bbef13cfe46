// The Parse button: a push button that Enter or Return (without Shift, Ctrl or Alt) clicks
// while it has the focus, as Space does. Qt clicks a button by Enter only inside a dialog.
#pragma once

#include <QPushButton>

namespace htmltitles {

class EnterPushButton final : public QPushButton {
  Q_OBJECT

 public:
  explicit EnterPushButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace htmltitles
