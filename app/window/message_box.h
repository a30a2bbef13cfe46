// The program's message box, used for the listing error box and for the exception box: the
// critical icon, the message and one "OK" that is both the default and the escape button, so
// Enter, Esc and the title bar's close button all close it. Application modal, owned by the
// window that opens it, centred on the screen of the active window. Ctrl+C copies its title,
// message and button caption as plain text, which Qt's own box does not do on Linux.
#pragma once

#include <QMessageBox>

namespace htmltitles {

class CriticalMessageBox final : public QMessageBox {
  Q_OBJECT

 public:
  CriticalMessageBox(const QString& title, const QString& message, QWidget* owner);

  // What Ctrl+C puts on the clipboard: title, message and button caption between lines of
  // dashes.
  QString ClipboardText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

// Shows the box and returns once the user has closed it.
void ShowCriticalBox(QWidget* owner, const QString& title, const QString& message);

}  // namespace htmltitles
