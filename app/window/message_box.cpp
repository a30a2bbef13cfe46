#include "app/window/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace htmltitles {
namespace {

constexpr QLatin1String kButtonCaption("OK");

QScreen* ScreenOfActiveWindow(const QWidget* owner) {
  if (const QWidget* active = QApplication::activeWindow()) {
    return active->screen();
  }
  return owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
}

}  // namespace

CriticalMessageBox::CriticalMessageBox(const QString& title, const QString& message, QWidget* owner)
    : QMessageBox(QMessageBox::Critical, title, message, QMessageBox::NoButton, owner) {
  setObjectName(QStringLiteral("MessageBox"));
  setTextFormat(Qt::PlainText);
  setWindowModality(Qt::ApplicationModal);
  // A button of our own, so that its caption is "OK" whatever the platform theme would say.
  QPushButton* ok = addButton(kButtonCaption, QMessageBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OK"));
  setDefaultButton(ok);
  setEscapeButton(ok);
  // The button sits centred below the text, whatever the style's own place for it.
  if (auto* buttons = findChild<QDialogButtonBox*>()) {
    buttons->setCenterButtons(true);
  }
}

QString CriticalMessageBox::ClipboardText() const {
  const QString rule = QStringLiteral("---------------------------\n");
  return rule + windowTitle() + u'\n' + rule + text() + u'\n' + rule + kButtonCaption + u'\n' +
         rule;
}

void CriticalMessageBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(ClipboardText());
    return;
  }
  QMessageBox::keyPressEvent(event);
}

void CriticalMessageBox::showEvent(QShowEvent* event) {
  // The base class settles the box's size, so the centre is taken after it; the box is not
  // on the screen yet, so it never shows anywhere else first.
  QMessageBox::showEvent(event);
  const QRect area = ScreenOfActiveWindow(parentWidget())->availableGeometry();
  // Until the window manager has framed the box, Qt places its client area where the frame
  // should go; the owner's frame is then the best guess of the frame to come.
  QMargins frame;
  if (frameGeometry().size() == size() && parentWidget() != nullptr) {
    const QWidget* owner = parentWidget()->window();
    const QRect outer = owner->frameGeometry();
    const QRect inner = owner->geometry();
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  const QSize outer = frameGeometry().size().grownBy(frame);
  move(area.x() + (area.width() - outer.width()) / 2 + frame.left(),
       area.y() + (area.height() - outer.height()) / 2 + frame.top());
}

void ShowCriticalBox(QWidget* owner, const QString& title, const QString& message) {
  CriticalMessageBox box(title, message, owner);
  box.exec();
}

}  // namespace htmltitles
