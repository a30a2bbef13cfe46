#include "app/program/program_icon.h"

// The resource lives in a static library; this reference links it in and registers it.
// Qt's macro declares the resource's function, so it must be used outside any namespace.
static void RegisterIconResource() {
  Q_INIT_RESOURCE(program_icon);
}

namespace htmltitles {

QIcon ProgramIcon() {
  RegisterIconResource();
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/hicolor/%1x%1/apps/htmltitles.png").arg(size),
                 QSize(size, size));
  }
  return icon;
}

}  // namespace htmltitles
