#include "app/window/select_on_entry_edit.h"

#include <QFocusEvent>
#include <limits>

namespace htmltitles {

SelectOnEntryEdit::SelectOnEntryEdit(QWidget* parent) : QLineEdit(parent) {
  // Qt's default limit is 32767 characters; a directory text has none.
  setMaxLength(std::numeric_limits<int>::max());
  // Qt keeps the selection when the window loses the focus and paints it in the inactive
  // colours; painting it in the box's own colours hides it until the focus comes back.
  QPalette colours = palette();
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Inactive, QPalette::Base));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Inactive, QPalette::Text));
  setPalette(colours);
}

void SelectOnEntryEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ActiveWindowFocusReason:
      selectAll();
      break;
    default:
      break;
  }
}

}  // namespace htmltitles
