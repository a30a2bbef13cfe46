/*
 * Copies a selection by taking its raw text and swapping each separator for a newline in place,
 * one character for one, so the length never changes.
 */
#include "app/window/exact_copy_plain_text_edit.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <memory>

namespace htmltitles {

ExactCopyPlainTextEdit::ExactCopyPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

QMimeData* ExactCopyPlainTextEdit::createMimeDataFromSelection() const {
  auto data = std::make_unique<QMimeData>();
  data->setText(TextAsShown(textCursor().selection().toRawText()));
  // The caller owns the result.
  return data.release();
}

QString TextAsShown(QString raw_text) {
  for (QChar& unit : raw_text) {
    if (unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator) {
      unit = u'\n';
    }
  }
  return raw_text;
}

}  // namespace htmltitles
