/*
 * Shows the main form for a test, finds its child widgets by object name, and observes a modal
 * message box while it blocks the code that opened it. A timer started before the action fires
 * inside the box's own event loop, where the box is recorded, sent Ctrl+C and closed, so that the
 * action can return.
 */
#include "tests/support/app_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include "app/program/termination_signals.h"

namespace htmltitles::test {

ShownForm::ShownForm(Frame frame) : form(settings, &TerminationRequested) {
  if (frame == Frame::kNone) {
    form.setWindowFlag(Qt::FramelessWindowHint);
  }
  form.show();
  form.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

QLabel* ShownForm::label(const char* name) const {
  return form.findChild<QLabel*>(name);
}
QLineEdit* ShownForm::edit() const {
  return form.findChild<QLineEdit*>("Edit");
}
QPushButton* ShownForm::button() const {
  return form.findChild<QPushButton*>("Button");
}
QPlainTextEdit* ShownForm::memo() const {
  return form.findChild<QPlainTextEdit*>("Memo");
}

namespace {

void Record(QMessageBox& box, SeenBox& seen) {
  seen.shown = true;
  seen.title = box.windowTitle();
  seen.text = box.text();
  seen.icon = box.icon();
  for (QAbstractButton* button : box.buttons()) {
    seen.buttons << button->text();
  }
  // The size test comes first, so front() is not reached on an empty list.
  seen.ok_is_default_and_escape = box.buttons().size() == 1 &&
                                  box.defaultButton() == box.buttons().front() &&
                                  box.escapeButton() == box.buttons().front();
  seen.owner = box.parentWidget();
  seen.modality = box.windowModality();
  seen.frame = box.frameGeometry();
  if (box.buttons().size() == 1) {
    const QAbstractButton* button = box.buttons().front();
    // Positive when the button sits right of the middle: in a box 300 wide (centre 149), a button
    // 80 wide at x 120 has its centre at 159, giving 10.
    seen.button_off_centre =
        button->mapTo(&box, button->rect().center()).x() - box.rect().center().x();
  }
  if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
    seen.override_cursor = cursor->shape();
  }
}

QWidget* KeyTarget(QMessageBox& box) {
  return box.focusWidget() != nullptr ? box.focusWidget() : &box;
}

void Close(QMessageBox& box, CloseBy close_by) {
  switch (close_by) {
    case CloseBy::kEnter:
      QTest::keyClick(KeyTarget(box), Qt::Key_Return);
      break;
    case CloseBy::kEscape:
      QTest::keyClick(KeyTarget(box), Qt::Key_Escape);
      break;
    case CloseBy::kCloseButton:
      // What the title bar's close button sends.
      box.close();
      break;
  }
}

}  // namespace

SeenBox WatchModalBox(const std::function<void()>& action, CloseBy close_by) {
  SeenBox seen;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      return;
    }
    // Stopped at the first box, so the action may open only one.
    watcher.stop();
    Record(*box, seen);
    // Emptied first, so that text found afterwards comes from this key press and not from earlier
    // contents.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(KeyTarget(*box), Qt::Key_C, Qt::ControlModifier);
    seen.clipboard = QGuiApplication::clipboard()->text();
    Close(*box, close_by);
    seen.closed = !box->isVisible();
    if (!seen.closed) {
      // Ends the box anyway, since the action would otherwise never return; closed stays false for
      // the test to see.
      box->done(0);
    }
  });
  watcher.start(0);
  action();
  return seen;
}

}  // namespace htmltitles::test
