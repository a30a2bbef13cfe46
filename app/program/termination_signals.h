// SIGTERM and SIGHUP, which the session, a service manager or a closing terminal send, end the
// program through its normal shutdown: the handler only wakes the event loop (an eventfd that
// a QSocketNotifier watches), and the loop then quits as it does when the window is closed.
// A run of the parse command blocks the loop; the handler also raises a flag, which the
// program gives the window to ask before each file, so that the run is abandoned and the
// loop gets to quit.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace htmltitles {

// True once SIGTERM or SIGHUP has come while a TerminationSignals exists.
bool TerminationRequested();

class TerminationSignals final : public QObject {
  Q_OBJECT

 public:
  // Needs the application object; one at a time. Throws std::system_error when the
  // eventfd or the handlers cannot be set up.
  explicit TerminationSignals(QObject* parent = nullptr);
  // Puts the earlier handling of both signals back.
  ~TerminationSignals() override;

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void quitLoop();

  int wake_fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previous_term_ {};
  struct sigaction previous_hup_ {};
};

}  // namespace htmltitles
