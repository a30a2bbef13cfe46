// Completion of the directory box's text from the file system's directories, as the user
// types: relative to the program's current directory, or from the root for a text that
// begins with "/". The directories are read on Qt's file system thread, so a slow mount
// never blocks the window. Up and Down move through the offered names, Enter or Tab takes
// the chosen one, Escape closes the list; Enter without a chosen name still reaches the box.
//
// The list is a tool window that never takes the keyboard: a popup would grab it, which the
// window system reports to the window as losing the focus, and the box, which selects its text
// when the window becomes active again, would replace what the user was typing.
#pragma once

#include <QCompleter>

class QLineEdit;

namespace htmltitles {

class DirectoryCompleter final : public QCompleter {
  Q_OBJECT

 public:
  // Completes box, whose child it becomes.
  explicit DirectoryCompleter(QLineEdit& box);

  QStringList splitPath(const QString& path) const override;
  QString pathFromIndex(const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The list, unless it offers only what the box already holds.
  void showOffers();
  // Until the text is edited again, the rows that the file system thread adds offer nothing.
  void closeOffers();
  bool takeChosen();

  QLineEdit& box_;
  bool offering_ = false;
};

}  // namespace htmltitles
