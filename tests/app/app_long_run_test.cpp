// A run long enough to outlast the window's repaint interval: each file takes a few
// milliseconds, spent in the check the window asks before it. The window paints the titles
// so far while the run goes on, keeps the run one undo step, and ends a run when it is
// closed during it, also during a listing that then fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <chrono>
#include <string>
#include <thread>

#include "app/window/Unit1.h"
#include "core/timing/locale_format_settings.h"
#include "tests/support/app_window.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::TempDir;

constexpr int kPages = 200;

// Before each file: 2 ms, so that the run takes 400 ms at least.
bool SlowFile() {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return false;
}

class LongRun : public testing::Test {
 protected:
  void SetUp() override {
    for (int page = 0; page < kPages; ++page) {
      const std::string number = std::to_string(1000 + page);
      site_.Write("p" + number + ".htm", "<title>Page " + number + "</title>");
    }
    form_.setWindowFlag(Qt::FramelessWindowHint);
    form_.show();
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    form_.findChild<QLineEdit*>("Edit")->setText(QString::fromStdString(site_.Path()));
  }

  QPlainTextEdit* memo() const { return form_.findChild<QPlainTextEdit*>("Memo"); }

  TempDir site_;
  LocaleFormatSettings settings_;
  TForm1 form_{settings_, &SlowFile};
};

// Counts Memo's paints during the run, and what each showed.
class PaintWatch final : public QObject {
 public:
  explicit PaintWatch(QPlainTextEdit& memo) : memo_(memo) {
    memo_.viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (running && event->type() == QEvent::Paint) {
      ++paints;
      const int lines = memo_.document()->blockCount();
      QScrollBar* bar = memo_.verticalScrollBar();
      if (lines > 1 && lines < kPages) {
        ++paints_with_some_titles;
        at_end = at_end && memo_.textCursor().atEnd() && bar->value() > 0 &&
                 memo_.viewport()->rect().contains(memo_.cursorRect());
      }
    }
    return false;
  }

  bool running = false;
  int paints = 0;
  int paints_with_some_titles = 0;
  bool at_end = true;

 private:
  QPlainTextEdit& memo_;
};

TEST_F(LongRun, PaintsTheTitlesSoFarWithTheViewAtTheEndAndStaysOneUndoStep) {
  PaintWatch watch(*memo());
  bool timer_fired_during_run = false;
  watch.running = true;
  QTimer::singleShot(0, [&] { timer_fired_during_run = watch.running; });
  form_.ButtonClick();
  watch.running = false;

  EXPECT_TRUE(timer_fired_during_run) << "events other than input are handled during the run";
  EXPECT_GT(watch.paints_with_some_titles, 0) << watch.paints << " paints during the run";
  EXPECT_TRUE(watch.at_end);
  ASSERT_EQ(memo()->document()->blockCount(), kPages);
  EXPECT_TRUE(form_.findChild<QLabel*>("Label3")->text().startsWith("Parsing time: "));

  memo()->undo();
  EXPECT_EQ(memo()->toPlainText(), "") << "one undo takes out every title of the run";
}

TEST_F(LongRun, KeysAndClicksDuringTheRunComeAfterIt) {
  auto* edit = form_.findChild<QLineEdit*>("Edit");
  auto* button = form_.findChild<QPushButton*>("Button");
  edit->setFocus();
  const QString typed_before = edit->text();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  bool during_run = false;
  QString text_during_run;
  int clicks_during_run = -1;
  QTimer::singleShot(0, [&] {
    during_run = true;
    // Through the window, as the window system delivers them.
    QTest::keyClick(form_.windowHandle(), 'x');
    QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, {},
                      button->mapTo(&form_, button->rect().center()));
    text_during_run = edit->text();
    clicks_during_run = clicks;
  });
  form_.ButtonClick();
  ASSERT_TRUE(during_run);
  EXPECT_EQ(text_during_run, typed_before);
  EXPECT_EQ(clicks_during_run, 0) << "no run starts inside the run";

  // After the run, the key goes into the box and the click starts a run over its text, which
  // names no directory.
  const test::SeenBox box = test::WatchModalBox([] { QTest::qWait(0); });
  EXPECT_EQ(edit->text(), typed_before + 'x');
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(box.text, "An error occurred (BuildFileList).");
}

TEST_F(LongRun, ClosedDuringTheRunAbandonsItAndTheNextRunGoesOn) {
  QTimer::singleShot(0, [this] { form_.close(); });
  form_.ButtonClick();
  EXPECT_FALSE(form_.isVisible());
  const int lines_when_closed = memo()->document()->blockCount();
  EXPECT_LT(lines_when_closed, kPages) << "the run was abandoned";

  form_.show();
  form_.ButtonClick();
  EXPECT_EQ(memo()->document()->blockCount(), kPages) << "a later run is not abandoned";
}

// Closed while the listing goes on, and the listing then fails: the run ends there, with no
// error box over a window that is gone and no time.
TEST(LongListing, ClosedDuringAListingThatThenFailsShowsNoBox) {
  test::FakeFileSystem files;
  std::vector<test::FakeEntry>& entries = files.directories["/d/"];
  // Enough names that the window handles its events while they are listed.
  for (int page = 0; page < 4096; ++page) {
    entries.push_back({"p" + std::to_string(page) + ".htm"});
  }
  files.fail_after_entries = entries.size();
  test::ShownForm window;
  window.form.SetFileSystem(files);
  // Each chance to handle events is taken, however fast the listing goes.
  window.form.SetRunRepaintInterval({});
  window.memo()->setPlainText("kept");
  window.edit()->setText("/d");
  const QString caption = window.label("Label3")->text();

  bool closed_during_run = false;
  QTimer::singleShot(0, &window.form, [&] {
    closed_during_run = true;
    window.form.close();
  });
  const test::SeenBox box = test::WatchModalBox([&] { window.form.ButtonClick(); });

  ASSERT_TRUE(closed_during_run);
  EXPECT_FALSE(box.shown) << box.title.toStdString() << ": " << box.text.toStdString();
  EXPECT_FALSE(window.form.isVisible());
  EXPECT_EQ(window.memo()->toPlainText(), "kept");
  EXPECT_EQ(window.label("Label3")->text().toStdString(), caption.toStdString())
      << "an abandoned run shows no time";
}

}  // namespace
}  // namespace htmltitles
