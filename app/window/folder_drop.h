// A folder dragged from a file manager onto the directory box or the window: the box takes its
// local path instead of the file URL a drop would put there as text. A dropped file stands for
// its folder.
#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>

class QLineEdit;
class QMimeData;
class QWidget;

namespace htmltitles {

// Whether a drop names a local file or folder, without looking at it.
bool NamesLocalFile(const QMimeData& data);

// The bytes of the local folder that a drop names: the first URL's path, decoded from its
// percent-encoding, or the folder of the file it names. Nothing for data without a local file
// URL.
std::optional<QByteArray> DroppedFolder(const QMimeData& data);

class FolderDropTarget final : public QObject {
  Q_OBJECT

 public:
  // decode turns the folder's bytes into the box's text.
  FolderDropTarget(QLineEdit& box, std::function<QString(const QByteArray&)> decode);
  // Takes the drops of a local folder onto widget for the box.
  void Watch(QWidget& widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit& box_;
  std::function<QString(const QByteArray&)> decode_;
};

}  // namespace htmltitles
