/*
 * Pairs one push with one pop, so nested scopes bring back the outer shape in turn.
 */
#include "app/window/override_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace htmltitles {

OverrideCursor::OverrideCursor(Qt::CursorShape shape) {
  QGuiApplication::setOverrideCursor(QCursor(shape));
}

OverrideCursor::~OverrideCursor() {
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace htmltitles
