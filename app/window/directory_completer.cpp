#include "app/window/directory_completer.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>

namespace htmltitles {
namespace {

bool IsRelative(const QString& path) {
  return !path.startsWith(QLatin1Char('/'));
}

// The current directory with its separator, as a relative path is read from it.
QString CurrentPrefix() {
  QString current = QDir::currentPath();
  if (!current.endsWith(QLatin1Char('/'))) {
    current += QLatin1Char('/');
  }
  return current;
}

}  // namespace

DirectoryCompleter::DirectoryCompleter(QLineEdit& box) : QCompleter(&box), box_(box) {
  auto* directories = new QFileSystemModel(this);
  directories->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
  directories->setRootPath(QString());
  setModel(directories);
  setCompletionMode(QCompleter::PopupCompletion);
  setCaseSensitivity(Qt::CaseSensitive);
  setMaxVisibleItems(12);
  setWidget(&box);

  QAbstractItemView* list = popup();
  list->setWindowFlags(Qt::ToolTip);
  list->setAttribute(Qt::WA_ShowWithoutActivating);
  // Qt makes the box the list's focus proxy, through which the list's settings of the focus
  // would reach the box.
  list->setFocusProxy(nullptr);
  list->setFocusPolicy(Qt::NoFocus);
  box.installEventFilter(this);
  box.window()->installEventFilter(this);
  connect(&box, &QLineEdit::textEdited, this, [this, directories](const QString& text) {
    // Asks the file system thread for the directory that the text goes on in.
    const QString absolute = IsRelative(text) ? CurrentPrefix() + text : text;
    const QModelIndex directory =
        directories->index(absolute.left(absolute.lastIndexOf(QLatin1Char('/')) + 1));
    if (directories->canFetchMore(directory)) {
      directories->fetchMore(directory);
    }
    offering_ = true;
    setCompletionPrefix(text);
    showOffers();
  });
  // The file system thread adds a directory's rows after the text that needs them was typed;
  // the offers follow as they come.
  const auto refresh = [this] {
    if (offering_ && box_.hasFocus()) {
      setCompletionPrefix(box_.text());
      showOffers();
    }
  };
  connect(directories, &QFileSystemModel::directoryLoaded, this, refresh);
  connect(directories, &QAbstractItemModel::rowsInserted, this, refresh);
  connect(this, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& path) {
            box_.setText(path);
            closeOffers();
          });
}

QStringList DirectoryCompleter::splitPath(const QString& path) const {
  return QCompleter::splitPath(IsRelative(path) ? CurrentPrefix() + path : path);
}

QString DirectoryCompleter::pathFromIndex(const QModelIndex& index) const {
  QString path = QCompleter::pathFromIndex(index);
  const QString current = CurrentPrefix();
  if (IsRelative(box_.text()) && path.startsWith(current)) {
    path.remove(0, current.size());
  }
  return path + QLatin1Char('/');
}

void DirectoryCompleter::showOffers() {
  const QString offer = completionCount() == 1 ? currentCompletion() : QString();
  const bool only_what_is_typed = offer == box_.text() || offer == box_.text() + QLatin1Char('/');
  if (box_.text().isEmpty() || completionCount() == 0 || only_what_is_typed) {
    popup()->hide();
    return;
  }
  complete();
  popup()->setCurrentIndex(QModelIndex());
}

void DirectoryCompleter::closeOffers() {
  offering_ = false;
  popup()->hide();
}

bool DirectoryCompleter::takeChosen() {
  const QModelIndex chosen = popup()->currentIndex();
  const auto* offers = qobject_cast<const QAbstractProxyModel*>(completionModel());
  if (!chosen.isValid() || offers == nullptr) {
    return false;
  }
  box_.setText(pathFromIndex(offers->mapToSource(chosen)));
  closeOffers();
  return true;
}

bool DirectoryCompleter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_.window() && watched != &box_) {
    // The list stays where it was put; a window that moves or changes its size leaves it.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      closeOffers();
    }
    return false;
  }
  if (watched != &box_) {
    return QCompleter::eventFilter(watched, event);
  }
  if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
    closeOffers();
    return false;
  }
  if (event->type() != QEvent::KeyPress || !popup()->isVisible()) {
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      QCoreApplication::sendEvent(popup(), event);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
      if (takeChosen()) {
        return true;
      }
      closeOffers();
      return false;
    case Qt::Key_Escape:
      closeOffers();
      return true;
    default:
      return false;
  }
}

}  // namespace htmltitles
