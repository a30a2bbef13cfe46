#!/usr/bin/env bash
# The window program as a user drives it, under a private X server with openbox: types a
# directory into the box, presses Parse by Enter, Space and the mouse, copies the titles out
# of the box below with Ctrl+A and Ctrl+C, opens the error box with a directory that does not
# exist and closes it by Enter, Esc and Alt+F4, resizes the window, pastes a path with its line
# break into the box and closes the window with Alt+F4.
#
# Usage: window_test.sh PROGRAM EXAMPLES_DIRECTORY
# Needs xvfb, openbox, x11-utils, xdotool and xclip.
set -euo pipefail

program=$1
examples=$(cd "$2" && pwd)

. "$(dirname "$0")/xvfb_session.sh"

make_work
trap cleanup EXIT

# --- the sample pages ----------------------------------------------------------------------

# name -> the line the program shows for it; a name that is absent gives no line.
declare -A sample_titles=(
  ["alpha.htm"]="first page"
  ["BETA.HTML"]="upper case title"
  ["spaced name.html"]="two  inner  spaces"
  ["empty-title.htm"]=""
  ["backup.htm.bak"]="kept as a backup"
)
pages=$work/pages
mkdir "$pages"
printf '<html><head><title>First Page</title></head></html>\n' >"$pages/alpha.htm"
printf '<HTML><HEAD><TITLE>UPPER CASE TITLE</TITLE></HEAD>\r\n<BODY></BODY></HTML>\r\n' \
  >"$pages/BETA.HTML"
printf '<title>   Two  Inner  Spaces </title>\n' >"$pages/spaced name.html"
printf '<html><head><title></title></head></html>\n' >"$pages/empty-title.htm"
printf '<html>\n<body>No title here.</body>\n</html>\n' >"$pages/untitled.htm"
printf '<title>Kept As A Backup</title>\n' >"$pages/backup.htm.bak"
printf '<title>not a page</title>\n' >"$pages/readme.txt"

declare -A examples_titles=(
  ["RELEASE-NOTES.HTM"]="release notes"
  ["index.html"]="htmltitles examples"
  ["café.html"]="café müller &amp; söhne"
  ["multi-line.htm"]=""
)
examples_untitled=("no-title.htm")

# The lines the window shows for a directory: one per listed file with a title line, in the
# order the directory enumerates its entries. An entry is listed when its upper-cased name
# holds ".HTM".
# Usage: expected_lines RESULT_NAME DIRECTORY TITLES_ARRAY_NAME UNTITLED_NAME...
expected_lines() {
  local -n result=$1
  local directory=$2
  local -n titles=$3
  shift 3
  local untitled=("$@") name upper lines=() known
  local -a names
  mapfile -t names < <(ls -AU1 "$directory")
  for name in "${names[@]}"; do
    upper=${name^^}
    [[ $upper == *.HTM* ]] || continue
    if [[ -v "titles[$name]" ]]; then
      lines+=("${titles[$name]}")
      continue
    fi
    known=false
    for untitled_name in "${untitled[@]}"; do
      [[ $name == "$untitled_name" ]] && known=true
    done
    $known || fail "$directory/$name is a page this test does not know; add its title here"
  done
  local IFS=$'\n'
  result=${lines[*]}
}

expected_lines pages_text "$pages" sample_titles untitled.htm
expected_lines examples_text "$examples" examples_titles "${examples_untitled[@]}"
missing=$pages/does-not-exist
rule=---------------------------
error_box_text="$rule"$'\nFehler\n'"$rule"$'\nAn error occurred (BuildFileList).\n'"$rule"$'\nOK\n'"$rule"$'\n'

# --- helpers over the X session ------------------------------------------------------------

# The first of the error boxes that show.
first_error_box() {
  error_box=$(error_boxes)
  error_box=${error_box%%$'\n'*}
  [ -n "$error_box" ]
}
error_box_or_program_ended() {
  first_error_box || program_ended
}

# Waits for the error box to show and to take the focus.
wait_error_box() {
  session_wait error_box_or_program_ended || fail "no error box"
  [ -n "$error_box" ] || fail "the program ended while the error box should show"
  wait_active "$error_box" "the error box"
}

no_error_box() {
  ! error_box_shows
}

# Waits for the error box to be gone and the main window to be active again.
wait_error_box_closed() {
  local how=$1
  session_wait no_error_box || fail "the error box does not close by $how"
  wait_active "$window" "the main window after the error box closed by $how"
}

# The window's client area: x y width height on the screen.
client_geometry() {
  geometry_of "$window"
}

# Types a directory into Edit, which holds the focus with its text selected or empty, and
# checks that the box took it.
type_directory() {
  xdotool type --delay 5 -- "$1"
  xdotool key ctrl+a ctrl+c
  expect_selection clipboard "$1" "Edit does not hold the typed directory $1"
}

# From Memo, which holds the focus: its whole text onto the clipboard.
copy_memo() {
  xdotool key ctrl+a ctrl+c
}

# --- the run -------------------------------------------------------------------------------

xvfb_session_start
quiet_environment
xcb_environment

start_program "$program"
wait_active "$window" "the main window"

# Enter on the button, reached by Tab from Edit, where the focus starts.
type_directory "$pages"
xdotool key Tab Return
xdotool key Tab
copy_memo
expect_selection clipboard "$pages_text" "the titles of the sample pages after Enter on Parse"

# Space on the button; from Memo, Tab wraps round to Edit and selects its text.
xdotool key Tab
type_directory "$examples"
xdotool key Tab space
xdotool key Tab
copy_memo
expect_selection clipboard "$examples_text" "the titles of examples/ after Space on Parse"

# A click on the button, where the designed form puts it (179,104 137x25 in a client area
# of 495x343), scaled as the window is: the window opens at the designed size. The button
# keeps its top edge and the horizontal fraction of its centre when the window grows.
read -r _ _ _ first_height < <(client_geometry)
click_button() {
  local x y width height
  read -r x y width height < <(client_geometry)
  xdotool mousemove --sync $((x + (179 * 2 + 137) * width / (495 * 2))) \
    $((y + (104 * 2 + 25) * first_height / (343 * 2))) click 1
}
xdotool key Tab
type_directory "$pages"
click_button
xdotool key Tab
copy_memo
expect_selection clipboard "$pages_text" \
  "the titles of the sample pages after a click on Parse"

# The error box, closed by Enter; its Ctrl+C copies its text, and the titles stay.
xdotool key Tab
type_directory "$missing"
xdotool key Tab Return
wait_error_box
xdotool key ctrl+c
expect_selection clipboard "$error_box_text" "Ctrl+C in the error box"
xdotool key Return
wait_error_box_closed Enter
xdotool key Tab
copy_memo
expect_selection clipboard "$pages_text" "the titles after the error box"

# Again, closed by Esc and by the window manager's Alt+F4. Focus is in Memo; Shift+Tab goes
# back to the button.
xdotool key shift+Tab Return
wait_error_box
xdotool key Escape
wait_error_box_closed Esc
xdotool key Return
wait_error_box
xdotool key alt+F4
wait_error_box_closed Alt+F4
kill -0 "$app_pid" 2>/dev/null || fail "the program ended with the error box"

# A larger window: the controls follow, so the button is still where its anchors put it.
xdotool windowsize "$window" 700 500
session_wait window_has_size "$window" "700 500" ||
  fail "the window is $(window_size "$window" || true) after a resize to 700x500"
xdotool key shift+Tab
type_directory "$examples"
click_button
xdotool key Tab
copy_memo
expect_selection clipboard "$examples_text" \
  "the titles of examples/ after a click on Parse in the larger window"

# A path copied from a terminal brings its line break; pasted into Edit, only its first line
# stays, and the run reads it. From Memo, Shift+Tab twice goes back to Edit and selects its
# text, which the paste replaces.
printf '%s\n' "$pages" | xclip -selection clipboard -i
xdotool key shift+Tab shift+Tab ctrl+v
xdotool key ctrl+a ctrl+c
expect_selection clipboard "$pages" "Edit after pasting the path with its line break"
xdotool key Tab Return
xdotool key Tab
copy_memo
expect_selection clipboard "$pages_text" "the titles of the sample pages after the paste"

# Alt+F4 closes the window, and the program ends well.
xdotool key alt+F4
wait_for_exit "after Alt+F4"
expect_equal "exit status after Alt+F4" "$exit_status" 0
echo "window test passed on $DISPLAY"
