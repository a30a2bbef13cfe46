/*
 * Turns a failed platform start into one line on standard error. The text functions word the
 * reason from the environment, while the guard installs a message handler that ends the process on
 * Qt's fatal message and stores the others. Handler and guard share guard_state under guard_mutex:
 * it is filled before the handler goes in and emptied after the earlier handler is back. Messages
 * still stored at that point are then replayed in order.
 */
#include "app/program/display_check.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace htmltitles {
namespace {

constexpr QLatin1String kHint(
    "start it from a desktop session, or set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM");

// A message of Qt's held back while the platform starts, with copies of its context's texts.
struct HeldMessage {
  QtMsgType type;
  // Qt's context only points at its texts, so they are copied here to outlive the handler's call.
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};

// The message handler is a plain function; it finds the guard's data here. Qt may log from
// threads of its own while it starts, hence the lock.
struct GuardState {
  QString program;
  DisplayEnvironment environment;
  std::vector<HeldMessage> held;
};
std::mutex guard_mutex;
std::optional<GuardState> guard_state;

QString Variable(const char* name) {
  return qEnvironmentVariable(name);
}

QString Quoted(const QString& value) {
  return u'"' + value + u'"';
}

void OnPlatformStartMessage(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  const std::lock_guard lock(guard_mutex);
  // A thread may have entered just before the guard put the earlier handler back; once it gets the
  // lock, the state can be gone.
  if (!guard_state) {
    return;
  }
  if (type == QtFatalMsg) {
    WriteNoDisplayLine(guard_state->program, PlatformStartFailure(guard_state->environment));
    // Qt would abort after this handler; nothing has been shown, so nothing needs taking down.
    std::_Exit(kNoDisplayStatus);
  }
  guard_state->held.push_back(
      {type, context.file, context.line, context.function, context.category, message});
}

// Once the earlier handler is back: qt_message_output hands the message to it.
void PassOn(const HeldMessage& message) {
  // A null pointer was stored as a null QByteArray, whose constData is an empty text; this turns
  // it back into a null pointer.
  const auto text_or_null = [](const QByteArray& bytes) {
    return bytes.isNull() ? nullptr : bytes.constData();
  };
  const QMessageLogContext context(text_or_null(message.file), message.line,
                                   text_or_null(message.function), text_or_null(message.category));
  qt_message_output(message.type, context, message.text);
}

}  // namespace

DisplayEnvironment DisplayEnvironment::OfProcess() {
  return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY")};
}

std::optional<QString> MissingDisplay(const DisplayEnvironment& environment) {
  if (!environment.platform.isEmpty() || !environment.display.isEmpty() ||
      !environment.wayland_display.isEmpty()) {
    return std::nullopt;
  }
  return QStringLiteral("no display to connect to (neither DISPLAY nor WAYLAND_DISPLAY is set); ") +
         kHint;
}

QString PlatformStartFailure(const DisplayEnvironment& environment) {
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
  if (named.isEmpty()) {
    // All three variables are empty here, so MissingDisplay returns a text and the dereference
    // holds.
    return *MissingDisplay(environment);
  }
  // With only DISPLAY set, to :9, the brackets hold DISPLAY=":9"; with both set, a comma joins the
  // two.
  return QStringLiteral("cannot connect to the display (%1); ")
             .arg(named.join(QLatin1String(", "))) +
         kHint;
}

QString NoScreenFailure(const QString& platform_name) {
  return QStringLiteral("the window system %1 has no screen to show the window on; ")
             .arg(Quoted(platform_name)) +
         kHint;
}

void WriteNoDisplayLine(const QString& program, const QString& reason) {
  std::fprintf(stderr, "%s: %s\n", program.toLocal8Bit().constData(),
               reason.toLocal8Bit().constData());
  std::fflush(stderr);
}

PlatformStartGuard::PlatformStartGuard(const QString& program,
                                       const DisplayEnvironment& environment) {
  const std::lock_guard lock(guard_mutex);
  // The state comes before the handler, which drops every message while there is none.
  guard_state.emplace(GuardState{program, environment, {}});
  previous_ = qInstallMessageHandler(OnPlatformStartMessage);
}

PlatformStartGuard::~PlatformStartGuard() {
  qInstallMessageHandler(previous_);
  std::vector<HeldMessage> held;
  {
    // The lock covers only the move and the reset: the replay below runs the earlier handler,
    // which should not be entered with the mutex held.
    const std::lock_guard lock(guard_mutex);
    held = std::move(guard_state->held);
    guard_state.reset();
  }
  for (const HeldMessage& message : held) {
    PassOn(message);
  }
}

void PlatformStartGuard::ReportNoScreen(const QString& platform_name) {
  const std::lock_guard lock(guard_mutex);
  // The destructor still runs after this and would replay whatever stayed in the list.
  guard_state->held.clear();
  WriteNoDisplayLine(guard_state->program, NoScreenFailure(platform_name));
}

}  // namespace htmltitles
