// A cursor shape over every window of the application for the scope: pushed onto Qt's
// override stack when made and taken off when destroyed, whichever way the scope is left.
#pragma once

#include <Qt>

namespace htmltitles {

class OverrideCursor {
 public:
  explicit OverrideCursor(Qt::CursorShape shape);
  ~OverrideCursor();
  OverrideCursor(const OverrideCursor&) = delete;
  OverrideCursor& operator=(const OverrideCursor&) = delete;
};

}  // namespace htmltitles
