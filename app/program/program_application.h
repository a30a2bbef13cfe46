// Qt's application object as the program makes it: with the program's name as its only
// argument, so that no command-line argument (-style, -reverse, -platform and the like)
// changes anything, and with a failed platform start reported as the program's own line.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <optional>

#include "app/program/display_check.h"

namespace htmltitles {

// The menu entry's id: share/applications/htmltitles.desktop, and the AppStream component
// that names it.
inline constexpr const char* kDesktopFileId = "htmltitles";

class ProgramApplication {
 public:
  // The title stands as the program's name, which makes it the instance part of the window
  // class too. Sets the application name (the class part and the exception box's title);
  // the display name stays unset, since Qt would append it to every caption.
  ProgramApplication(const QString& title, const DisplayEnvironment& display);

  ProgramApplication(const ProgramApplication&) = delete;
  ProgramApplication& operator=(const ProgramApplication&) = delete;

  QApplication& application() { return *application_; }
  // False when the platform started without a screen; the line that says so is written, and
  // the program ends with kNoDisplayStatus before it makes any window.
  bool has_screen() const { return has_screen_; }

 private:
  // Qt keeps referring to both for the application's lifetime.
  QByteArray program_name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::optional<QApplication> application_;
  bool has_screen_ = true;
};

}  // namespace htmltitles
