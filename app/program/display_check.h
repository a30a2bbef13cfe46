// Where no window can be shown, the program says so in one line on standard error and ends
// with exit status 1, instead of Qt's abort. The plain case, no display named at all, is
// caught before Qt is started; any other failure of Qt's platform start (a DISPLAY that
// names no server that lets us in, a platform that cannot be loaded, one that starts without
// a screen) is caught as it happens. The line is all the user sees: Qt's own messages of a
// failed start say the same at greater length and in its terms.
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

// What went wrong when Qt's platform started but has no screen for a window, as linuxfb
// without a framebuffer.
QString NoScreenFailure(const QString& platform_name);

// Writes "<program>: <reason>" on standard error.
void WriteNoDisplayLine(const QString& program, const QString& reason);

// Held while the application object is made: Qt's fatal message of a platform start that
// failed becomes the program's line on standard error and exit status 1. Qt's other messages
// are held back meanwhile; a start that succeeds passes them on at the guard's end, in order,
// and a failed one drops them.
class PlatformStartGuard {
 public:
  PlatformStartGuard(const QString& program, const DisplayEnvironment& environment);
  // Passes the held messages on and puts the earlier message handler back.
  ~PlatformStartGuard();

  // For a platform that started without a screen: drops the held messages and writes the
  // program's line (NoScreenFailure); the caller ends with kNoDisplayStatus.
  void ReportNoScreen(const QString& platform_name);

  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

 private:
  QtMessageHandler previous_;
};

}  // namespace htmltitles
