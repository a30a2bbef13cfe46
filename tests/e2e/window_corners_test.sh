#!/usr/bin/env bash
# Corners of the window program under a private X server with openbox, one per case:
#   copy_exact_titles    Ctrl+A and Ctrl+C in the titles box put the titles on the clipboard
#                        (and the X selection) as shown: U+00A0 stays, a title's U+2029 shows
#                        as a space, "\n" between titles.
#   smallest_outer_size  asked for 100 x 100 from outside, the window with openbox's frame is
#                        511 x 379, the designed smallest outer size at the designed text
#                        height of 13 that the window font has here.
#
# Usage: window_corners_test.sh PROGRAM CASE
# Needs xvfb, openbox, x11-utils, xdotool and xclip. Every wait polls for a real condition
# and gives up after 10 s.
set -euo pipefail

program=$1
case_name=$2

. "$(dirname "$0")/xvfb_session.sh"

work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
  fi
  xvfb_session_stop
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits for the given window to hold the input focus.
wait_active() {
  local id=$1 tries
  for tries in $(seq 100); do
    [[ $(xdotool getactivewindow 2>/dev/null || true) == "$id" ]] && return 0
    sleep 0.1
  done
  fail "the window does not get the focus"
}

# Waits for a selection (clipboard or primary) to hold exactly the expected UTF-8 text.
expect_selection() {
  local selection=$1 expected=$2 what=$3 got tries
  for tries in $(seq 100); do
    # The x keeps the trailing line breaks from the command substitution.
    got=$(xclip -o -selection "$selection" -t UTF8_STRING 2>/dev/null || true; printf x)
    got=${got%x}
    [[ $got == "$expected" ]] && return 0
    sleep 0.1
  done
  echo "expected:" >&2
  printf '%s' "$expected" | od -c >&2
  echo "got:" >&2
  printf '%s' "$got" | od -c >&2
  fail "$what"
}

# The window manager's frame around the client window: the client's parent, unless that is
# the root window.
frame_window() {
  xwininfo -tree -id "$window" | grep -v '(the root window)' |
    sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p'
}

# "WIDTH HEIGHT" of a window.
window_size() {
  local info width height
  info=$(xwininfo -id "$1")
  [[ $info =~ Width:\ +([0-9]+) ]] && width=${BASH_REMATCH[1]}
  [[ $info =~ Height:\ +([0-9]+) ]] && height=${BASH_REMATCH[1]}
  echo "$width $height"
}

# Waits for a window to have the given size; prints the size it has at the end.
wait_size() {
  local id=$1 expected=$2 size tries
  for tries in $(seq 100); do
    size=$(window_size "$id")
    [[ $size == "$expected" ]] && break
    sleep 0.1
  done
  echo "$size"
}

trap cleanup EXIT
xvfb_session_start
# The session's own trap would stop the X server alone.
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
export LC_ALL=C.UTF-8

"$program" &
app_pid=$!
window=$(wait_for_window "$app_pid") || fail "no window"
wait_active "$window"

case $case_name in
  copy_exact_titles)
    nbsp=$'\xc2\xa0'
    pages=$work/pages
    mkdir "$pages"
    declare -A titles=(
      ["guide.html"]="reference${nbsp}guide"
      ["list.htm"]="1.2${nbsp}${nbsp}class${nbsp}list"
      ["plain.htm"]="plain words"
      ["separator.htm"]="up down"
    )
    printf '<title>Reference\xc2\xa0Guide</title>\n' >"$pages/guide.html"
    printf '<title>1.2\xc2\xa0\xc2\xa0Class\xc2\xa0List</title>\n' >"$pages/list.htm"
    printf '<title>Plain Words</title>\n' >"$pages/plain.htm"
    printf '<title>Up\xe2\x80\xa9Down</title>\n' >"$pages/separator.htm"
    lines=()
    mapfile -t names < <(ls -AU1 "$pages")
    for name in "${names[@]}"; do
      lines+=("${titles[$name]}")
    done
    expected=$(IFS=$'\n'; echo "${lines[*]}")

    # Edit holds the focus; the button follows it, then the titles box.
    xdotool type --delay 5 -- "$pages"
    xdotool key ctrl+a ctrl+c
    expect_selection clipboard "$pages" "Edit does not hold the typed directory"
    xdotool key Tab Return Tab ctrl+a ctrl+c
    expect_selection clipboard "$expected" "the titles copied with Ctrl+C"
    expect_selection primary "$expected" "the titles selected with Ctrl+A"
    ;;
  smallest_outer_size)
    # An active window is managed, so openbox has put it in its frame.
    frame=$(frame_window)
    [ -n "$frame" ] || fail "the window has no frame"
    # First larger, so that the next request is seen to be served.
    xdotool windowsize "$window" 700 500
    size=$(wait_size "$window" "700 500")
    [[ $size == "700 500" ]] || fail "the window is $size after a resize to 700x500"
    xdotool windowsize "$window" 100 100
    size=$(wait_size "$frame" "511 379")
    [[ $size == "511 379" ]] || fail "asked for 100x100, the window with its frame is $size, \
not 511 379 ($(xprop -id "$window" _NET_FRAME_EXTENTS), client $(window_size "$window"))"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac

kill "$app_pid"
wait "$app_pid" || true
app_pid=
echo "window corners test $case_name passed on $DISPLAY"
