#!/usr/bin/env bash
# The window program's life as a process, under a private X server with openbox: what it
# shows the window manager (caption, window class, icon text, icon) whatever arguments it is
# given; how it ends (Alt+F4, SIGTERM, SIGHUP, also while a box is open: exit status 0); the
# title it takes from a renamed copy of itself; and a start without a display (exit status 1
# and a line that says why).
#
# Usage: startup_test.sh PROGRAM CASE
#   CASE: arguments | renamed_copy | sigterm | sighup | sigterm_with_box | no_display |
#         unreachable_display
# Needs xvfb, openbox, x11-utils (xprop) and xdotool.
set -euo pipefail

program=$1
case_name=$2

. "$(dirname "$0")/xvfb_session.sh"

work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid" 2>/dev/null || true
  fi
  xvfb_session_stop
  rm -rf "$work"
}
trap cleanup EXIT

# The session helper sets its own exit trap; ours stops the session too.
start_session() {
  xvfb_session_start
  trap cleanup EXIT
}

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/stderr" ]; then
    echo "--- the program's standard error:" >&2
    cat "$work/stderr" >&2
  fi
  exit 1
}

# Starts the program in the background with its standard error in $work/stderr and waits
# for its window: sets app_pid and window.
start() {
  "$@" 2>"$work/stderr" &
  app_pid=$!
  window=$(wait_for_window "$app_pid") || fail "no window from $*"
}

# Waits for the program to end (20 s at most, so a hang fails rather than stalls) and sets
# exit_status. Bash reaps the child as it ends, so its /proc entry goes away.
wait_for_exit() {
  local tries
  for tries in $(seq 200); do
    [ -e "/proc/$app_pid" ] || break
    [[ $(<"/proc/$app_pid/stat") == *") Z "* ]] && break
    sleep 0.1
  done
  if [ -e "/proc/$app_pid" ] && [[ $(<"/proc/$app_pid/stat") != *") Z "* ]]; then
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    fail "the program did not end"
  fi
  exit_status=0
  wait "$app_pid" || exit_status=$?
  app_pid=
}

# The value of one property of the window, as xprop prints it after the "=".
property() {
  local line
  line=$(xprop -id "$window" "$1")
  [[ $line == *" = "* ]] || fail "window property $1 is not set: $line"
  echo "${line#* = }"
}

expect_equal() {
  local what=$1 actual=$2 expected=$3
  [[ $actual == "$expected" ]] || fail "$what: expected [$expected], got [$actual]"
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

# The window manager's frame around a client window: its parent, unless that is the root.
frame_of() {
  xwininfo -tree -id "$1" | grep -v '(the root window)' |
    sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p'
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
    start_session
    # Each of these would change something if Qt saw it: the platform (no X window at all),
    # the window class's instance, the caption, the size, the direction, the style.
    start "$program" -platform offscreen -name Other -qwindowtitle Changed \
      -qwindowgeometry 200x100+0+0 -reverse -style windows --help
    expect_identity htmltitles
    # Once openbox reports its frame, the window takes its smallest outer size, 511 x 379,
    # from the designed client area; never the 200 x 100 asked for.
    outer=
    for tries in $(seq 100); do
      outer=$(xwininfo -id "$(frame_of "$window")" | sed -n 's/^ *\(Width\|Height\): *//p' | tr '\n' ' ')
      [[ $outer == "511 379 " ]] && break
      sleep 0.1
    done
    [[ $outer == "511 379 " ]] || fail "the window with its frame is not 511 x 379: $outer"
    [[ $(xprop -id "$window" _NET_WM_ICON) == *"Icon (16 x 16)"* ]] ||
      fail "the window carries no 16 x 16 icon"
    close_with_alt_f4
    expect_exit 0
    ;;
  renamed_copy)
    start_session
    cp "$program" "$work/MYTOOL.EXE"
    start "$work/MYTOOL.EXE"
    expect_identity Mytool
    close_with_alt_f4
    expect_exit 0
    ;;
  sigterm | sighup)
    start_session
    start "$program"
    signal=${case_name#sig}
    kill -"${signal^^}" "$app_pid"
    expect_exit 0
    ;;
  sigterm_with_box)
    # The error box runs a loop of its own; the signal ends both, the box's and the program's.
    start_session
    start "$program"
    activate
    xdotool type --delay 5 "$work/no such directory"
    xdotool key Tab Return
    box=
    for tries in $(seq 100); do
      box=$(xdotool search --onlyvisible --pid "$app_pid" --name '^Fehler$' 2>/dev/null || true)
      [ -n "$box" ] && break
      sleep 0.1
    done
    [ -n "$box" ] || fail "the error box did not open"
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
    # A display number that no server holds.
    display=
    for number in $(seq 7000 7100); do
      if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        display=:$number
        break
      fi
    done
    [ -n "$display" ] || fail "no free display number"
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
