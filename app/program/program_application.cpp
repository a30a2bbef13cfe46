#include "app/program/program_application.h"

#include <QFile>

namespace htmltitles {

ProgramApplication::ProgramApplication(const QString& title, const DisplayEnvironment& display)
    : program_name_(QFile::encodeName(title.isEmpty() ? QStringLiteral("htmltitles") : title)) {
  argv_[0] = program_name_.data();
  {
    PlatformStartGuard platform_start(title, display);
    application_.emplace(argc_, argv_);
    // Without a screen, Qt would abort at the first window.
    if (QGuiApplication::primaryScreen() == nullptr) {
      platform_start.ReportNoScreen(QGuiApplication::platformName());
      has_screen_ = false;
    }
  }
  QApplication::setApplicationName(title);
  // Wayland's app id and the desktop's match of the windows to the menu entry, whatever the
  // program's file is called.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileId));
}

}  // namespace htmltitles
