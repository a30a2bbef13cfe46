// The titles box: a plain text edit whose copy, drag and X selection hold the characters it
// shows. QPlainTextEdit hands them over through the document's plain-text export, which
// turns every U+00A0 (no-break space) into a space; this one hands over the raw text of the
// selection, with "\n" between its lines.
#pragma once

#include <QPlainTextEdit>

namespace htmltitles {

class ExactCopyPlainTextEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ExactCopyPlainTextEdit(QWidget* parent = nullptr);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
};

// The selection's raw text as it reads: the block separator U+2029 and the line separator
// U+2028, which show as line breaks, become "\n"; every other character stays.
QString TextAsShown(QString raw_text);

}  // namespace htmltitles
