#include "app/window/Unit1.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>

#include "app/window/directory_completer.h"
#include "app/window/enter_push_button.h"
#include "app/window/exact_copy_plain_text_edit.h"
#include "app/window/exception_box.h"
#include "app/window/first_line_validator.h"
#include "app/window/folder_drop.h"
#include "app/window/message_box.h"
#include "app/window/one_line_text.h"
#include "app/window/override_cursor.h"
#include "app/window/select_on_entry_edit.h"
#include "app/window/unbreakable_run.h"
#include "app/window/window_accessible.h"

namespace htmltitles {
namespace {

// Memo wraps at words, and anywhere while it holds a title with a long run that offers no
// place to break: laid out at words, such a run takes time that grows with its square.
constexpr QTextOption::WrapMode kWordWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
constexpr QTextOption::WrapMode kLongRunWrap = QTextOption::WrapAnywhere;

// The window's font as designed; where the machine has no Tahoma, fontconfig's substitute
// stands in and the layout scales to its text height.
QFont TahomaOfPixels(int pixels) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixels);
  return font;
}

QLabel* CreateLabel(const QString& name, const QString& text, QPoint at, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->move(at);
  label->adjustSize();
  return label;
}

}  // namespace

TForm1::TForm1(const LocaleFormatSettings& settings, AbandonCheck abandon_check, QWidget* parent)
    : QWidget(parent),
      abandon_check_(abandon_check),
      platform_(MakeSystemPlatform()),
      timing_(*platform_.counter, *this, settings) {
  InstallMainWindowAccessibility();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  setFont(TahomaOfPixels(11));
  // The window's background is the button face, as the buttons are.
  setBackgroundRole(QPalette::Button);

  design_ = ScaledForm(QFontMetrics(font()).height());
  createControls();
  createTabOrder();

  // The smallest outer size needs the frame, which the window manager reports only once the
  // window is shown (fitMinimumToFrame); until then the designed client area is the minimum.
  setMinimumSize(design_.client);
  resize(design_.client);
  layOutControls();
  Edit->setFocus();
}

void TForm1::createControls() {
  createLabels();
  createEdit();
  createButton();
  createMemo();
  // Screen readers name the box and the titles by the labels above them.
  Label1->setBuddy(Edit);
  Label2->setBuddy(Memo);
  Button->setAccessibleName(Button->text());
}

void TForm1::createLabels() {
  Label1 = CreateLabel(QStringLiteral("Label1"), QStringLiteral("Directory with HTML files:"),
                       design_.label1, this);
  Label2 = CreateLabel(QStringLiteral("Label2"), QStringLiteral("Titles:"), design_.label2, this);
  Label3 = new QLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setTextFormat(Qt::PlainText);
  Label3->setFont(TahomaOfPixels(design_.label3_font_pixels));
  Label3->move(design_.label3);
  SetTimeCaption(kParseTimePrefix);
}

void TForm1::createEdit() {
  Edit = new SelectOnEntryEdit(this);
  Edit->setObjectName(QStringLiteral("Edit"));
  Edit->setValidator(new FirstLineValidator(Edit));
  new DirectoryCompleter(*Edit);
  auto* drops = new FolderDropTarget(*Edit, [this](const QByteArray& folder) {
    return codec_.Decode(
        std::string_view(folder.constData(), static_cast<std::size_t>(folder.size())));
  });
  drops->Watch(*Edit);
  drops->Watch(*this);
}

void TForm1::createButton() {
  Button = new EnterPushButton(QStringLiteral("Parse"), this);
  Button->setObjectName(QStringLiteral("Button"));
  connect(Button, &QPushButton::clicked, this, &TForm1::ButtonClick);
}

void TForm1::createMemo() {
  Memo = new ExactCopyPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo->setWordWrapMode(kWordWrap);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->setTabChangesFocus(true);
}

void TForm1::createTabOrder() {
  QWidget::setTabOrder(Edit, Button);
  QWidget::setTabOrder(Button, Memo);
}

void TForm1::ButtonClick() {
  in_run_ = true;
  closed_during_run_ = false;
  keep_alive_.Start();
  RunShowingExceptions(*this, codec_, [this] {
    // Busy until the run ends; an error that ends it takes the cursor back before its box.
    const OverrideCursor busy(Qt::WaitCursor);
    const TitlesEditScope titles_edit(*this);
    RunParseCommand(*this, *file_system_, run_timing_, DefaultReadThreads());
  });
  in_run_ = false;
  keep_alive_.Finish();
}

Text TForm1::DirectoryText() {
  return codec_.Encode(Edit->text());
}

void TForm1::ClearTitles() {
  // Clearing resets the document, which must not happen inside an open edit block.
  pending_titles_.clear();
  endTitlesEdit();
  Memo->clear();
  join_titles_edit_ = false;
  if (Memo->wordWrapMode() != kWordWrap) {
    Memo->setWordWrapMode(kWordWrap);
  }
  memo_has_lines_ = false;
}

void TForm1::AppendTitle(std::string_view, std::string_view title) {
  QString line = codec_.Decode(title);
  KeepOnOneLine(line);
  if (Memo->wordWrapMode() != kLongRunWrap && HoldsLongUnbreakableRun(line)) {
    Memo->setWordWrapMode(kLongRunWrap);
  }
  // The paragraph separator opens the title's block: one insertion for both is cheaper than
  // inserting the block and the text apart, and one for many titles cheaper still.
  if (memo_has_lines_ || !Memo->document()->isEmpty()) {
    pending_titles_.append(QChar::ParagraphSeparator);
  }
  pending_titles_.append(line);
  memo_has_lines_ = true;
  // Batches of this many characters: large enough that inserting costs little per title,
  // small enough that the text is never held twice in bulk.
  constexpr qsizetype kBatchCharacters = 64 * 1024;
  if (!in_titles_edit_ || pending_titles_.size() >= kBatchCharacters) {
    insertPendingTitles();
  }
}

void TForm1::insertPendingTitles() {
  if (!pending_titles_.isEmpty()) {
    titlesEdit().insertText(pending_titles_);
    pending_titles_.clear();
  }
  if (!in_titles_edit_) {
    endTitlesEdit();
  }
}

void TForm1::ShowErrorBox(std::string_view message, std::string_view) {
  // The box waits for the user, so it shows the normal cursor inside the busy run, over the
  // titles so far.
  insertPendingTitles();
  const OverrideCursor normal(Qt::ArrowCursor);
  ShowCriticalBox(this, QStringLiteral("Fehler"), codec_.Decode(message));
}

bool TForm1::RunAbandoned() {
  keep_alive_.Poll();
  return closed_during_run_ || (abandon_check_ != nullptr && abandon_check_());
}

void TForm1::ListingGoesOn() {
  keep_alive_.Poll();
}

void TForm1::showRunProgress() {
  insertPendingTitles();
  // The open edit block holds back Memo's layout and repaint.
  if (!titles_edit_.isNull()) {
    endTitlesEdit();
    join_titles_edit_ = true;
  }
  Memo->ensureCursorVisible();
}

void TForm1::SetTimeCaption(std::string_view caption) {
  Label3->setText(codec_.Decode(caption));
  Label3->adjustSize();
}

TForm1::TitlesEditScope::TitlesEditScope(TForm1& form) : form_(form) {
  form_.in_titles_edit_ = true;
}

TForm1::TitlesEditScope::~TitlesEditScope() {
  form_.insertPendingTitles();
  form_.endTitlesEdit();
  form_.in_titles_edit_ = false;
  form_.join_titles_edit_ = false;
  // The caret ends after the last title; the view follows it there, as appending lines does.
  form_.Memo->ensureCursorVisible();
}

QTextCursor& TForm1::titlesEdit() {
  if (titles_edit_.isNull()) {
    // Once at the end, the cursor stays there: only the run changes the box while the block
    // is open. Moving it costs a layout of the last line, so it moves only here.
    titles_edit_ = QTextCursor(Memo->document());
    titles_edit_.movePosition(QTextCursor::End);
    // A run's titles are one undo step, however often a repaint closed the block.
    if (join_titles_edit_) {
      titles_edit_.joinPreviousEditBlock();
    } else {
      titles_edit_.beginEditBlock();
    }
    join_titles_edit_ = false;
  }
  return titles_edit_;
}

void TForm1::endTitlesEdit() {
  if (!titles_edit_.isNull()) {
    titles_edit_.endEditBlock();
    titles_edit_ = QTextCursor();
  }
}

bool TForm1::event(QEvent* event) {
  // The window manager's frame comes with a move of the client area or, at the latest, with
  // the first activation.
  if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) {
    fitMinimumToFrame();
  }
  if (event->type() == QEvent::WindowActivate && frame_pending_) {
    frame_pending_ = false;
    if (frameGeometry().size() != placed_outer_size_) {
      placeOnDesktop();
    }
  }
  return QWidget::event(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closed while a run repaints: the run is abandoned before its next file, and the program
  // ends as when it is told to.
  if (in_run_) {
    closed_during_run_ = true;
  }
  QWidget::closeEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutControls();
}

void TForm1::showEvent(QShowEvent* event) {
  fitMinimumToFrame();
  if (!placed_) {
    placed_ = true;
    frame_pending_ = true;
    placeOnDesktop();
  }
  QWidget::showEvent(event);
}

void TForm1::layOutControls() {
  const AnchoredPlaces places = PlaceControls(design_, size());
  Edit->setGeometry(places.edit);
  Button->setGeometry(places.button);
  Memo->setGeometry(places.memo);
  Label3->move(places.label3);
}

void TForm1::fitMinimumToFrame() {
  // Without a frame the window manager has not reported one yet, or draws none; the client
  // area's designed size stays the minimum then.
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  if (frame.isNull()) {
    return;
  }
  const QSize minimum = ClientMinimum(design_, frame);
  if (minimum != minimumSize()) {
    setMinimumSize(minimum);
  }
}

void TForm1::placeOnDesktop() {
  // Centred on the area that all monitors cover together, measured from the primary
  // screen's origin; a window larger than that area starts at the origin.
  const QSize desktop = screen()->virtualSize();
  const QSize outer = frameGeometry().size();
  placed_outer_size_ = outer;
  move(std::max(0, (desktop.width() - outer.width()) / 2),
       std::max(0, (desktop.height() - outer.height()) / 2));
}

}  // namespace htmltitles
