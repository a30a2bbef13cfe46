// The application title, which the exception box carries and the taskbar shows: formed from
// the path of the program's executable, never from the window caption.
#pragma once

#include <QString>

namespace htmltitles {

// The part after the last "/", cut at its first ".", every character after the first
// lower-cased (characters, not bytes); the first stays as it is. MYTOOL.EXE gives Mytool.
QString ApplicationTitle(const QString& executable_path);

// The executable's path as /proc/self/exe names it, or argv0 where that cannot be read.
QString ExecutablePath(const char* argv0);

}  // namespace htmltitles
