/*
 * Lets a local folder dropped on a watched widget fill the line edit. Watch routes a widget's
 * events through eventFilter, which answers enter and move events from the URL alone. Only the
 * drop runs DroppedFolder, which asks the file system, and the resulting bytes pass through
 * decode_ into box_.
 */
#include "app/window/folder_drop.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <string>
#include <system_error>

namespace htmltitles {

bool NamesLocalFile(const QMimeData& data) {
  // front() needs a non-empty list, hence the order of the tests.
  return data.hasUrls() && !data.urls().isEmpty() && data.urls().front().isLocalFile();
}

std::optional<QByteArray> DroppedFolder(const QMimeData& data) {
  if (!NamesLocalFile(data)) {
    return std::nullopt;
  }
  const QUrl url = data.urls().front();
  // The name's own bytes, whatever the locale: a URL carries them percent-encoded.
  QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (path.isEmpty()) {
    return std::nullopt;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(
          std::string(path.constData(), static_cast<std::size_t>(path.size())), error)) {
    const qsizetype slash = path.lastIndexOf('/');
    // "/home/x/a.html" is cut at slash 7 to "/home/x"; "/a.html" has its slash at 0 and keeps one
    // character, "/". A path that cannot be examined is cut the same way.
    path.truncate(slash > 0 ? slash : 1);
  }
  return path;
}

FolderDropTarget::FolderDropTarget(QLineEdit& box, std::function<QString(const QByteArray&)> decode)
    : QObject(&box), box_(box), decode_(std::move(decode)) {}

void FolderDropTarget::Watch(QWidget& widget) {
  widget.setAcceptDrops(true);
  widget.installEventFilter(this);
}

bool FolderDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // The drop itself looks at what the URL names: a drag's every move should not.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (NamesLocalFile(*drag->mimeData())) {
        drag->acceptProposedAction();
        // True ends the event here, so the widget's own drop handling never sees it.
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (const std::optional<QByteArray> folder = DroppedFolder(*drop->mimeData())) {
        box_.setText(decode_(*folder));
        drop->acceptProposedAction();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace htmltitles
