// A drag source for the end-to-end tests, as a file manager is one: a window that, when a
// mouse button goes down in it, drags the local file or folder named on its command line as
// a file URL. It prints "dropped" when the target took the drop and "refused" otherwise, and
// goes on until it is ended: the target may ask for the dragged data after the drop.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource final : public QWidget {
 public:
  explicit DragSource(QString path) : path_(std::move(path)) {
    setWindowTitle(QStringLiteral("drag source"));
    resize(120, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path_)});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction);
    std::puts(action == Qt::IgnoreAction ? "refused" : "dropped");
    std::fflush(stdout);
  }

 private:
  QString path_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: drag_source PATH\n", stderr);
    return 2;
  }
  QApplication application(argc, argv);
  DragSource source(QString::fromLocal8Bit(argv[1]));
  source.show();
  return QApplication::exec();
}
