// Helpers for the window tests, which run under Qt's offscreen platform: a main window shown
// and active with its controls found by their object names, and a watcher for the modal box
// that an action opens.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <optional>

#include "app/window/Unit1.h"
#include "core/timing/locale_format_settings.h"

namespace htmltitles::test {

// Whether the window manager frames the window. The offscreen platform draws a frame of 2
// pixels a side, to which the window fits its minimum; without one, as under a window manager
// that draws none, the window keeps the designed client area that most tests measure against.
enum class Frame { kNone, kOffscreen };

// The window as the program opens it: shown, active, the focus where it starts.
class ShownForm {
 public:
  explicit ShownForm(Frame frame = Frame::kNone);

  QLabel* label(const char* name) const;
  QLineEdit* edit() const;
  QPushButton* button() const;
  QPlainTextEdit* memo() const;

  LocaleFormatSettings settings;
  TForm1 form;
};

enum class CloseBy { kEnter, kEscape, kCloseButton };

// What a modal message box showed while it was open.
struct SeenBox {
  bool shown = false;
  bool closed = false;  // by the requested way, not by the watcher's fallback
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool ok_is_default_and_escape = false;
  QWidget* owner = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  QRect frame;
  // How far the centre of its one button lies right of the centre of the box's client area.
  int button_off_centre = 0;
  QString clipboard;  // after Ctrl+C in the box
  // The shape on top of the application's override stack while the box was open, if any.
  std::optional<Qt::CursorShape> override_cursor;
};

// Runs action, which may open a modal message box. While the box is open the watcher records
// it, presses Ctrl+C in it and closes it the requested way; should that fail, it closes the
// box anyway, so that a fault never leaves the test waiting.
SeenBox WatchModalBox(const std::function<void()>& action, CloseBy close_by = CloseBy::kEnter);

// Text of the caption after a run that reached its normal end, whatever the time.
inline constexpr const char* kTimeCaptionPattern = R"(^Parsing time: \S+ seconds\.$)";

}  // namespace htmltitles::test
