#!/usr/bin/env bash
# Corners of the window program under a private X server with openbox, one per case:
#   copy_exact_titles    Ctrl+A and Ctrl+C in the titles box put the titles on the clipboard
#                        (and the X selection) as shown: U+00A0 stays, a title's U+2029 shows
#                        as a space, "\n" between titles.
#   smallest_outer_size  asked for 100 x 100 from outside, the window with openbox's frame is
#                        511 x 379, the designed smallest outer size at the designed text
#                        height of 13 that the window font has here.
#   drop_folder          a folder dragged from another program onto the directory box puts
#                        its path there, with a space, "%" and a letter outside ASCII as
#                        they are (DRAG_SOURCE: the test's drag source program).
#   complete_directory   typing a directory's first letters below the program's current
#                        directory offers it; Down and Enter take it, and the keys typed while
#                        the offers were open all stay in the box.
#
# Usage: window_corners_test.sh PROGRAM CASE [DRAG_SOURCE]
# Needs xvfb, openbox, x11-utils, xdotool and xclip. Every wait polls for a real condition
# and gives up after the session's time limit.
set -euo pipefail

program=$1
case_name=$2
drag_source=${3:-}

. "$(dirname "$0")/xvfb_session.sh"

make_work
trap cleanup EXIT
xvfb_session_start
quiet_environment
xcb_environment

if [ "$case_name" = complete_directory ]; then
  mkdir -p "$work/site/examples" "$work/site/other"
  cd "$work/site"
fi
start_program "$program"
wait_active "$window" "the window"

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
  drop_folder)
    folder="$work/a folder %41 ü"
    mkdir "$folder"
    "$drag_source" "$folder" >"$work/drag" 2>/dev/null &
    source_pid=$!
    source_window=$(wait_for_window "$source_pid") || fail "no window from the drag source"
    session_wait window_is_managed "$source_window" || fail "openbox does not manage the source"
    read -r sx sy sw sh < <(geometry_of "$source_window")
    read -r x y width height < <(geometry_of "$window")
    # Into the middle of the box, where the designed form of 495 x 343 puts it.
    box_x=$((x + (63 * 2 + 369) * width / (495 * 2)))
    box_y=$((y + (48 * 2 + 21) * height / (343 * 2)))
    xdotool mousemove --sync $((sx + sw / 2)) $((sy + sh / 2)) mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
      xdotool mousemove --sync $((sx + sw / 2 + (box_x - sx - sw / 2) * step / 8)) \
        $((sy + sh / 2 + (box_y - sy - sh / 2) * step / 8))
      sleep 0.05
    done
    xdotool mouseup 1
    drag_ended() { [ -s "$work/drag" ]; }
    session_wait drag_ended || fail "the drag did not end"
    [ "$(<"$work/drag")" = dropped ] || fail "the box refused the folder"
    activate_window "$window" || fail "the window does not become active again"
    xdotool key ctrl+a ctrl+c
    expect_selection clipboard "$folder" "Edit after the drop"
    kill "$source_pid"
    ;;
  complete_directory)
    # The list of offers is a second visible window of the program.
    offers_shown() {
      (($(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l) >= 2))
    }
    xdotool type --delay 5 -- "exa"
    session_wait offers_shown || fail "no offers for exa"
    # Open longer than the focus's round trip through the window manager takes.
    sleep 1
    xdotool type --delay 5 -- "m"
    xdotool key ctrl+a ctrl+c
    expect_selection clipboard "exam" "Edit after typing with the offers open"
    xdotool key End Down Return
    xdotool key ctrl+a ctrl+c
    expect_selection clipboard "examples/" "Edit after taking the offer"
    ! offers_shown || fail "the offers stay open after Enter"
    ;;
  smallest_outer_size)
    # An active window is managed, so openbox has put it in its frame.
    frame=$(frame_window "$window" || true)
    [ -n "$frame" ] || fail "the window has no frame"
    # First larger, so that the next request is seen to be served.
    xdotool windowsize "$window" 700 500
    session_wait window_has_size "$window" "700 500" ||
      fail "the window is $(window_size "$window" || true) after a resize to 700x500"
    xdotool windowsize "$window" 100 100
    session_wait window_has_size "$frame" "511 379" ||
      fail "asked for 100x100, the window with its frame is $(window_size "$frame" || true), \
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
