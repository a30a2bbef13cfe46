// The user's input that comes while a long run lets the window handle its other events: kept
// back and given to its windows in order once the run has ended, as if the run had blocked
// the event loop the whole time. Keys and clicks made during a run thus never start anything
// inside it, and a close request from the window manager, which Qt delivers with the input,
// still reaches the window at once. A drag is refused, since a drop cannot wait.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace htmltitles {

class HeldInput final : public QObject {
 public:
  HeldInput() = default;
  ~HeldInput() override;
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  // Holds the application's input from now until Stop; needs the application object.
  void Hold();
  void Stop();
  // Posts what was held to the windows it was meant for that still exist, in order.
  void Release();

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  bool holding_ = false;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace htmltitles
