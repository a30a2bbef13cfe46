// SIGTERM and SIGHUP end the event loop the normal way, with status 0, also when they come
// while a run of the parse command blocks the loop.
#include "app/program/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <string>

#include "tests/support/app_window.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

// What the loop returns when the signal never ends it: the guard fails a hang quickly.
constexpr int kNotEndedBySignal = 99;

class TerminationSignalsTest : public testing::TestWithParam<int> {};

TEST_P(TerminationSignalsTest, SignalEndsTheLoopWithStatusZero) {
  const TerminationSignals termination;
  QTimer::singleShot(0, [] { std::raise(GetParam()); });
  QTimer::singleShot(20000, [] { QCoreApplication::exit(kNotEndedBySignal); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_P(TerminationSignalsTest, SignalBeforeTheLoopEndsItOnceItRuns) {
  const TerminationSignals termination;
  std::raise(GetParam());
  QTimer::singleShot(20000, [] { QCoreApplication::exit(kNotEndedBySignal); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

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
  sigaction(GetParam(), &before, &after);
  EXPECT_EQ(after.sa_handler, RecordingHandler);
}

TEST_P(TerminationSignalsTest, SignalDuringARunAbandonsItAndTheLoopQuits) {
  const test::TempDir pages;
  constexpr int kPages = 200;
  for (int page = 0; page < kPages; ++page) {
    pages.Write("p" + std::to_string(page) + ".htm", "<title>Page</title>\n");
  }
  const TerminationSignals termination;
  test::ShownForm window;
  window.memo()->setPlainText(QStringLiteral("typed by the user"));
  window.edit()->setText(QString::fromStdString(pages.Path()));
  // The run's first change of the box comes from inside the run: the signal arrives there.
  bool raised = false;
  QObject::connect(window.memo(), &QPlainTextEdit::textChanged, [&raised] {
    if (!raised) {
      raised = true;
      std::raise(GetParam());
    }
  });

  QTest::mouseClick(window.button(), Qt::LeftButton);

  ASSERT_TRUE(raised);
  // At most the title that was being appended as the signal came; no time, no box.
  EXPECT_LE(window.memo()->document()->blockCount(), 1);
  EXPECT_EQ(window.label("Label3")->text().toStdString(), "Parsing time: ");
  QTimer::singleShot(20000, [] { QCoreApplication::exit(kNotEndedBySignal); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_P(TerminationSignalsTest, SignalOfAnEarlierInstanceAbandonsNoLaterRun) {
  {
    const TerminationSignals earlier;
    std::raise(GetParam());
    EXPECT_TRUE(TerminationRequested());
  }
  const TerminationSignals termination;
  EXPECT_FALSE(TerminationRequested());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == SIGTERM ? "SIGTERM" : "SIGHUP";
                         });

}  // namespace
}  // namespace htmltitles
