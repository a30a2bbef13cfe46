// The directory box: a line edit that selects its whole text when the focus arrives by the
// keyboard (Tab, Backtab) or with the window becoming active, but not by a click into it,
// which places the caret. Its selection does not show while the window is inactive.
#pragma once

#include <QLineEdit>

namespace htmltitles {

class SelectOnEntryEdit final : public QLineEdit {
  Q_OBJECT

 public:
  explicit SelectOnEntryEdit(QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

}  // namespace htmltitles
