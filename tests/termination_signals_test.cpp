// SIGTERM and SIGHUP end the event loop the normal way, with status 0.
#include "app/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <csignal>

namespace htmltitles {
namespace {

// What the loop returns when the signal never ends it: the guard fails a hang quickly.
constexpr int kNotEndedBySignal = 99;

// The parameter is the signal number, so each test runs once per signal.
class TerminationSignalsTest : public testing::TestWithParam<int> {};

TEST_P(TerminationSignalsTest, SignalEndsTheLoopWithStatusZero) {
  const TerminationSignals termination;
  // A timer of 0 ms fires only once the loop runs, so the signal arrives inside exec().
  QTimer::singleShot(0, [] { std::raise(GetParam()); });
  QTimer::singleShot(20000, [] { QCoreApplication::exit(kNotEndedBySignal); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_P(TerminationSignalsTest, SignalBeforeTheLoopEndsItOnceItRuns) {
  const TerminationSignals termination;
  // Qt ignores an exit requested before exec(), so the signal has to be remembered until the loop
  // starts. The object must exist by now, as the default action would kill the test program.
  std::raise(GetParam());
  QTimer::singleShot(20000, [] { QCoreApplication::exit(kNotEndedBySignal); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

// Serves only as a recognisable address; no test raises a signal while it is installed.
void RecordingHandler(int) {}

TEST_P(TerminationSignalsTest, EarlierHandlingComesBackAfterwards) {
  struct sigaction recording {};
  recording.sa_handler = RecordingHandler;
  sigemptyset(&recording.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(GetParam(), &recording, &before), 0);
  {
    const TerminationSignals termination;
    struct sigaction during {};
    sigaction(GetParam(), nullptr, &during);
    EXPECT_NE(during.sa_handler, RecordingHandler);
  }
  struct sigaction after {};
  // One call does both: it reads the handler now in place and puts back the one from before the
  // test.
  sigaction(GetParam(), &before, &after);
  EXPECT_EQ(after.sa_handler, RecordingHandler);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           // The text becomes part of the test's name, which may hold only
                           // letters, digits and underscores.
                           return info.param == SIGTERM ? "SIGTERM" : "SIGHUP";
                         });

}  // namespace
}  // namespace htmltitles
