// Where no window can be shown, the program says so in one line on standard error and ends
// with exit status 1, instead of Qt's abort. The plain case, no display named at all, is
// caught before Qt is started; any other failure of Qt's platform start (a DISPLAY that
// names no server that lets us in, a platform that cannot be loaded) is caught as it happens.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace htmltitles {

inline constexpr int kNoDisplayStatus = 1;

// What decides where Qt opens its windows; empty for a variable that is unset.
struct DisplayEnvironment {
  QString platform{};         // QT_QPA_PLATFORM
  QString display{};          // DISPLAY
  QString wayland_display{};  // WAYLAND_DISPLAY

  static DisplayEnvironment OfProcess();
};

// Why no window can be shown, when that is clear before Qt starts: no platform is named and
// neither an X nor a Wayland display is set. Otherwise nothing.
std::optional<QString> MissingDisplay(const DisplayEnvironment& environment);

// What went wrong, worded from the environment, when Qt's platform start failed.
QString PlatformStartFailure(const DisplayEnvironment& environment);

// Writes "<program>: <reason>" on standard error.
void WriteNoDisplayLine(const QString& program, const QString& reason);

// Held while the application object is made: Qt's fatal message of a platform start that
// failed becomes the program's line on standard error and exit status 1. Qt's warnings
// before it, which say what it tried, still go out as they are.
class PlatformStartGuard {
 public:
  PlatformStartGuard(const QString& program, const DisplayEnvironment& environment);
  ~PlatformStartGuard();

  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

 private:
  QtMessageHandler previous_;
};

}  // namespace htmltitles
