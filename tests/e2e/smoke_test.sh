#!/usr/bin/env bash
# Checks the X session helper itself: a server and a window manager come up and go away.
set -euo pipefail
. "$(dirname "$0")/xvfb_session.sh"
trap xvfb_session_stop EXIT
xvfb_session_start
[[ $(xdpyinfo) == *dimensions* ]]
[[ $(xprop -root _NET_SUPPORTING_WM_CHECK) == *"window id"* ]]
echo "X session on $DISPLAY"
