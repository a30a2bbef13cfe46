// The main window. TForm1 is the window of the parse command: a press of Button runs
// ButtonClick, which hands core's RunParseCommand the window itself (as its ParseWindow and
// its TimeCaption), the system's file system and the process's parse timing. The run reads the
// directory from Edit, replaces Memo's lines with the titles, shows the listing error in the
// error box and, at its normal end, sets Label3's caption; RunShowingExceptions around the
// run shows an error that ends it in the exception box, and the window stays usable. A long
// run repaints the window as it goes and holds the user's input until it ends (RunKeepAlive);
// a close request during it abandons it. Texts cross between the core's bytes and Qt's
// strings through the locale's charset (LocaleTextCodec). The window places its six controls
// itself: the designed form scaled to the font's text height, following the client size by
// each control's anchors (form_layout).
#pragma once

#include <QTextCursor>
#include <QWidget>
#include <string_view>

#include "app/window/form_layout.h"
#include "app/window/locale_text_codec.h"
#include "app/window/run_keep_alive.h"
#include "core/platform/system_platform.h"
#include "core/run/parse_command.h"
#include "core/timing/locale_format_settings.h"
#include "core/timing/parse_timing.h"

class QLabel;

namespace htmltitles {

class EnterPushButton;
class ExactCopyPlainTextEdit;
class SelectOnEntryEdit;

class TForm1 final : public QWidget, public ParseWindow, public TimeCaption {
  Q_OBJECT

 public:
  // Asked before each file of a run: true abandons the run there.
  using AbandonCheck = bool (*)();

  // The settings are the process's regional settings, read before the window exists and
  // refreshed while it lives; the window only reads them. The program passes as
  // abandon_check whether it has been told to end; without one, no run is abandoned.
  explicit TForm1(const LocaleFormatSettings& settings, AbandonCheck abandon_check = nullptr,
                  QWidget* parent = nullptr);

  // One run of the parse command; Button's click handler.
  void ButtonClick();
  // How often a long run repaints: RunKeepAlive::kInterval, unless a benchmark changes it.
  void SetRunRepaintInterval(RunKeepAlive::Clock::duration interval) {
    keep_alive_.SetInterval(interval);
  }
  // The file system the runs read: the system's, unless a test gives one that scripts a
  // fault; it must outlive the window.
  void SetFileSystem(FileSystem& file_system) { file_system_ = &file_system; }

  // ParseWindow: the text of Edit in the locale's charset, and Memo's lines.
  Text DirectoryText() override;
  void ClearTitles() override;
  void AppendTitle(std::string_view name, std::string_view title) override;
  void ShowErrorBox(std::string_view message, std::string_view reason) override;
  // What the abandon check says, so that a program told to end gets to quit its loop, or
  // whether the window was closed during the run. Both keep the window alive through a long
  // run.
  bool RunAbandoned() override;
  void ListingGoesOn() override;
  // TimeCaption: Label3, which keeps its left edge and takes the width of its caption.
  void SetTimeCaption(std::string_view caption) override;

  // Holds one edit block of Memo open from the first change of a run to the scope's end.
  // Every title goes into the document at once, but the view is laid out and updated only
  // once, which a run of many thousand titles needs to stay fast.
  class TitlesEditScope {
   public:
    explicit TitlesEditScope(TForm1& form);
    ~TitlesEditScope();
    TitlesEditScope(const TitlesEditScope&) = delete;
    TitlesEditScope& operator=(const TitlesEditScope&) = delete;

   private:
    TForm1& form_;
  };

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();
  void createLabels();
  void createEdit();
  void createButton();
  void createMemo();
  void createTabOrder();

  void layOutControls();
  // Once the frame is known: the client minimum that keeps the outer size at the designed
  // smallest.
  void fitMinimumToFrame();
  void placeOnDesktop();

  // The cursor of Memo's open edit block, opened by the first change. Inside a
  // TitlesEditScope the block stays open until the scope ends, otherwise it closes after
  // each change.
  QTextCursor& titlesEdit();
  void endTitlesEdit();
  // Inserts the titles gathered since the last insertion.
  void insertPendingTitles();
  // During a long run: Memo shows the titles so far, its view at the caret after the last.
  void showRunProgress();

  // The run's timing points, with the titles gathered so far in Memo before the stop
  // reading, so that the time shown is that of the titles in the box.
  class TimingWithTitles final : public ParseTimingPoints {
   public:
    explicit TimingWithTitles(TForm1& form) : form_(form) {}
    void StartParseTiming() override { form_.timing_.StartParseTiming(); }
    void ShowParseTime() override {
      form_.insertPendingTitles();
      form_.timing_.ShowParseTime();
    }

   private:
    TForm1& form_;
  };

  const AbandonCheck abandon_check_;
  const LocaleTextCodec codec_;
  SystemPlatform platform_;
  FileSystem* file_system_ = platform_.file_system.get();
  ParseTiming timing_;
  TimingWithTitles run_timing_{*this};
  RunKeepAlive keep_alive_{[this] { showRunProgress(); }};
  FormDesign design_;

  QLabel* Label1 = nullptr;
  SelectOnEntryEdit* Edit = nullptr;
  EnterPushButton* Button = nullptr;
  QLabel* Label2 = nullptr;
  ExactCopyPlainTextEdit* Memo = nullptr;
  QLabel* Label3 = nullptr;

  // Memo's lines as the run sees them: an empty document has none, and the first title after
  // a clear goes into its empty first block, so an empty title still makes a line.
  bool memo_has_lines_ = false;
  bool in_titles_edit_ = false;
  QTextCursor titles_edit_;
  // The edit block was closed for a repaint during the run; the next one joins its undo step.
  bool join_titles_edit_ = false;
  bool in_run_ = false;
  bool closed_during_run_ = false;
  // Titles of the open TitlesEditScope not yet in Memo, each after the paragraph separator
  // that opens its line: one insertion of many lines costs less than one for each.
  QString pending_titles_;
  // The window is centred when first shown; where the window manager adds its frame only
  // after that, the first activation centres it once more with the frame's real size.
  bool placed_ = false;
  bool frame_pending_ = false;
  QSize placed_outer_size_;
};

}  // namespace htmltitles
