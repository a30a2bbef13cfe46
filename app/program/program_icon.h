// The program's own icon, compiled into it: the page with its title bar in every size that
// the desktop's icon theme gets (16 to 256 pixels), for the window frame and the taskbar.
#pragma once

#include <QIcon>

namespace htmltitles {

QIcon ProgramIcon();

}  // namespace htmltitles
