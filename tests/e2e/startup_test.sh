#!/usr/bin/env bash
# The window program's life as a process, under a private X server with openbox: what it
# shows the window manager (caption, window class, icon text, icon) whatever arguments it is
# given, --help and --version aside; how it ends (Alt+F4, SIGTERM, SIGHUP, also while a box
# is open: exit status 0); the title it takes from a renamed copy of itself; and a start
# without a display (exit status 1 and a line that says why).
#
# Usage: startup_test.sh PROGRAM CASE
#   CASE: arguments | renamed_copy | sigterm | sighup | sigterm_with_box | no_display |
#         unreachable_display
# Needs xvfb, openbox, x11-utils (xprop, xwininfo) and xdotool.
set -euo pipefail

program=$1
case_name=$2

. "$(dirname "$0")/xvfb_session.sh"

make_work
trap cleanup EXIT
quiet_environment

# The value of one property of the window, as xprop prints it after the "=".
property() {
  local line
  line=$(xprop -id "$window" "$1")
  [[ $line == *" = "* ]] || fail "window property $1 is not set: $line"
  echo "${line#* = }"
}

# The caption stays "Form1"; the class and both icon texts carry the application title.
expect_identity() {
  local title=$1
  expect_equal "caption" "$(property _NET_WM_NAME)" '"Form1"'
  expect_equal "caption (WM_NAME)" "$(property WM_NAME)" '"Form1"'
  expect_equal "window class" "$(property WM_CLASS)" "\"$title\", \"$title\""
  expect_equal "icon text" "$(property _NET_WM_ICON_NAME)" "\"$title\""
  expect_equal "icon text (WM_ICON_NAME)" "$(property WM_ICON_NAME)" "\"$title\""
}

expect_exit() {
  wait_for_exit
  expect_equal "exit status" "$exit_status" "$1"
}

# Makes the window the one that takes the keys; Alt+F4 acts on it only then.
activate() {
  activate_window "$window" || fail "openbox does not manage and activate the window"
}

# Closes the window the way the window manager does for its close button, its menu and
# Alt+F4: openbox sends the window WM_DELETE_WINDOW.
close_with_alt_f4() {
  activate
  xdotool key --clearmodifiers alt+F4
}

case $case_name in
  arguments)
    xvfb_session_start
    # Each of these would change something if Qt saw it: the platform (no X window at all),
    # the window class's instance, the caption, the size, the direction, the style.
    start_program "$program" -platform offscreen -name Other -qwindowtitle Changed \
      -qwindowgeometry 200x100+0+0 -reverse -style windows
    expect_identity htmltitles
    # Once openbox reports its frame, the window takes its smallest outer size, 511 x 379,
    # from the designed client area; never the 200 x 100 asked for.
    session_wait frame_has_size "$window" "511 379" ||
      fail "the window with its frame is not 511 x 379: $(frame_size "$window" || true)"
    [[ $(xprop -id "$window" _NET_WM_ICON) == *"Icon (16 x 16)"* ]] ||
      fail "the window carries no 16 x 16 icon"
    close_with_alt_f4
    expect_exit 0
    ;;
  renamed_copy)
    xvfb_session_start
    cp "$program" "$work/MYTOOL.EXE"
    start_program "$work/MYTOOL.EXE"
    expect_identity Mytool
    close_with_alt_f4
    expect_exit 0
    ;;
  sigterm | sighup)
    xvfb_session_start
    start_program "$program"
    signal=${case_name#sig}
    kill -"${signal^^}" "$app_pid"
    expect_exit 0
    ;;
  sigterm_with_box)
    # The error box runs a loop of its own; the signal ends both, the box's and the program's.
    xvfb_session_start
    start_program "$program"
    activate
    xdotool type --delay 5 "$work/no such directory"
    xdotool key Tab Return
    session_wait error_box_shows || fail "the error box did not open"
    kill -TERM "$app_pid"
    expect_exit 0
    ;;
  no_display)
    app_pid=
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>"$work/stderr" || status=$?
    expect_equal "exit status" "$status" 1
    message=$(<"$work/stderr")
    [[ $message == *"htmltitles: no display to connect to"*"DISPLAY"* ]] ||
      fail "no clear line on standard error: [$message]"
    ;;
  unreachable_display)
    display=$(free_display) || fail "no free display number"
    status=0
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$program" 2>"$work/stderr" ||
      status=$?
    expect_equal "exit status" "$status" 1
    message=$(<"$work/stderr")
    [[ $message == *"htmltitles: cannot connect to the display (DISPLAY=\"$display\")"* ]] ||
      fail "no clear line on standard error: [$message]"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
