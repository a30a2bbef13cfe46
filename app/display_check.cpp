/*
 * Words the one-line refusal for a start without a usable display. The process environment is read
 * into a DisplayEnvironment, which MissingDisplay judges before Qt starts; during the start a
 * PlatformStartGuard puts its own message handler in place. The handler shares guard_state with
 * the guard, and that single slot allows one guard at a time.
 */
#include "display_check.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace htmltitles {
namespace {

constexpr QLatin1String kHint(
    "start it from a desktop session, or set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM");

// The message handler is a plain function; it finds the guard's data here.
struct GuardState {
  QString program;
  DisplayEnvironment environment;
  QtMessageHandler previous = nullptr;
};
std::optional<GuardState> guard_state;

QString Variable(const char* name) {
  return qEnvironmentVariable(name);
}

QString Quoted(const QString& value) {
  return u'"' + value + u'"';
}

void OnPlatformStartMessage(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  if (type == QtFatalMsg && guard_state) {
    // The line has to be written and flushed first, because _Exit runs no destructors or exit
    // handlers and need not flush open streams.
    WriteNoDisplayLine(guard_state->program, PlatformStartFailure(guard_state->environment));
    // Qt would abort after this handler; nothing has been shown, so nothing needs taking down.
    std::_Exit(kNoDisplayStatus);
  }
  if (guard_state && guard_state->previous != nullptr) {
    guard_state->previous(type, context, message);
  }
}

}  // namespace

DisplayEnvironment DisplayEnvironment::OfProcess() {
  return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY")};
}

std::optional<QString> MissingDisplay(const DisplayEnvironment& environment) {
  // A named platform is enough to go on: QT_QPA_PLATFORM=offscreen with both display variables
  // unset gives nullopt, since such a platform needs no display.
  if (!environment.platform.isEmpty() || !environment.display.isEmpty() ||
      !environment.wayland_display.isEmpty()) {
    return std::nullopt;
  }
  return QStringLiteral("no display to connect to (neither DISPLAY nor WAYLAND_DISPLAY is set); ") +
         kHint;
}

QString PlatformStartFailure(const DisplayEnvironment& environment) {
  // The platform outranks the displays: with QT_QPA_PLATFORM=xcb and DISPLAY=:5 the line names
  // only "xcb".
  if (!environment.platform.isEmpty()) {
    return QStringLiteral(
               "the window system %1 that QT_QPA_PLATFORM names cannot be started; unset it or "
               "name one that is installed")
        .arg(Quoted(environment.platform));
  }
  QStringList named;
  if (!environment.display.isEmpty()) {
    named << QStringLiteral("DISPLAY=") + Quoted(environment.display);
  }
  if (!environment.wayland_display.isEmpty()) {
    named << QStringLiteral("WAYLAND_DISPLAY=") + Quoted(environment.wayland_display);
  }
  // With all three values empty, MissingDisplay is sure to hold a reason, so the dereference is
  // valid.
  if (named.isEmpty()) {
    return *MissingDisplay(environment);
  }
  return QStringLiteral("cannot connect to the display (%1); ")
             .arg(named.join(QLatin1String(", "))) +
         kHint;
}

void WriteNoDisplayLine(const QString& program, const QString& reason) {
  std::fprintf(stderr, "%s: %s\n", program.toLocal8Bit().constData(),
               reason.toLocal8Bit().constData());
  std::fflush(stderr);
}

PlatformStartGuard::PlatformStartGuard(const QString& program,
                                       const DisplayEnvironment& environment) {
  // Filled before the handler goes in, so its first message already finds the program name and the
  // environment.
  guard_state.emplace(GuardState{program, environment, nullptr});
  previous_ = qInstallMessageHandler(OnPlatformStartMessage);
  guard_state->previous = previous_;
}

PlatformStartGuard::~PlatformStartGuard() {
  // The reverse of the constructor's order: the handler goes before the state it reads.
  qInstallMessageHandler(previous_);
  guard_state.reset();
}

}  // namespace htmltitles
