/*
 * Constructs the QApplication while a PlatformStartGuard is alive, from an argv whose first entry
 * points into program_name_, so that buffer must outlive it.
 */
#include "program_application.h"

#include <QFile>

namespace htmltitles {

ProgramApplication::ProgramApplication(const QString& title, const DisplayEnvironment& display)
    : program_name_(QFile::encodeName(title.isEmpty() ? QStringLiteral("htmltitles") : title)) {
  argv_[0] = program_name_.data();
  {
    const PlatformStartGuard platform_start(title, display);
    application_.emplace(argc_, argv_);
  }
  QApplication::setApplicationName(title);
}

}  // namespace htmltitles
