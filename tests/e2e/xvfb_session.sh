# shellcheck shell=bash
# Sourced by the end-to-end tests: starts a private X server (Xvfb) with the openbox
# window manager on a free display and exports DISPLAY; xvfb_session_stop stops both. The
# caller's exit trap calls it (e2e_support.sh's cleanup does), since only the caller knows
# what else is to end first. Also the helpers over the session's windows: the program's
# start and its window, frames, sizes, the active window and the selections. Needs xvfb,
# openbox, x11-utils (xdpyinfo, xprop, xwininfo), xdotool and, for the selections, xclip.

. "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

# The window id as xprop prints it.
hex_id() {
  printf '0x%x' "$1"
}

# True when the root window's _NET_SUPPORTED holds every given atom.
root_supports() {
  local line atom
  line=$(xprop -root _NET_SUPPORTED 2>/dev/null) || return 1
  [[ $line == *" = "* ]] || return 1
  for atom in "$@"; do
    [[ "${line#* = }, " == *"$atom, "* ]] || return 1
  done
}

# True when the root window's _NET_NUMBER_OF_DESKTOPS holds a number.
desktop_count_known() {
  [[ $(xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null) =~ \ =\ [0-9]+$ ]]
}

# True when the root window's _NET_NUMBER_OF_DESKTOPS is the given number.
desktop_count_is() {
  [[ $(xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null) == *" = $1" ]]
}

# Asks for the given number of desktops and tells whether openbox has set it. Asked again at
# every look: on a busy machine a request made while openbox starts is sometimes lost, and
# the session then waited for it in vain; asking for the same number again changes nothing.
desktop_count_becomes() {
  xdotool set_num_desktops "$1" >/dev/null 2>&1 || return 1
  desktop_count_is "$1"
}

# Waits until the command succeeds or openbox has ended; fails when openbox has ended.
while_openbox_runs() {
  session_wait openbox_ended_or "$@" && kill -0 "$OPENBOX_PID" 2>/dev/null
}
openbox_ended_or() {
  ! kill -0 "$OPENBOX_PID" 2>/dev/null || "$@"
}

# openbox sets _NET_SUPPORTING_WM_CHECK early, before it has taken its key bindings and
# before it manages windows. Requests to the root window it answers only from its event
# loop, which it enters after all of that, and in the order they come: one more desktop,
# seen on the root window, proves it runs.
wait_for_openbox() {
  local desktops
  while_openbox_runs root_supports _NET_ACTIVE_WINDOW _NET_NUMBER_OF_DESKTOPS _NET_CLIENT_LIST \
    _NET_FRAME_EXTENTS || return 1
  while_openbox_runs desktop_count_known || return 1
  desktops=$(xprop -root _NET_NUMBER_OF_DESKTOPS)
  desktops=${desktops##* }
  while_openbox_runs desktop_count_becomes $((desktops + 1)) || return 1
  # The first synthetic key after openbox has started makes the server announce a new
  # keyboard map; openbox then drops its key bindings and takes them again, and a key that
  # comes meanwhile (the first Alt+F4) goes to the window instead. This key makes that
  # happen now; going back to the old number of desktops shows openbox has handled it.
  xdotool key shift || return 1
  while_openbox_runs desktop_count_becomes "$desktops"
}

xvfb_session_start() {
  # Xvfb picks the display itself and writes its number once it accepts connections, so
  # sessions started side by side (ctest -j) never share a display. Without -noreset it
  # resets when its last client leaves: one of the probes below, done before openbox has
  # connected, would make openbox's connection fail.
  local display_file display=
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" \
    >/dev/null 2>&1 &
  XVFB_PID=$!
  xvfb_display_written() {
    display=$(<"$display_file")
    [ -n "$display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null
  }
  session_wait xvfb_display_written || true
  rm -f "$display_file"
  if [ -z "$display" ]; then
    xvfb_session_stop
    echo "cannot start Xvfb" >&2
    return 1
  fi
  export DISPLAY=":$display"
  openbox --sm-disable >/dev/null 2>&1 &
  OPENBOX_PID=$!
  if ! wait_for_openbox; then
    xvfb_session_stop
    echo "openbox did not get ready on $DISPLAY: it ended or took over" \
      "$SESSION_TIME_LIMIT s" >&2
    return 1
  fi
}

# Either process may have ended already; under set -e a failed kill must not end the
# caller before the rest is stopped.
xvfb_session_stop() {
  if [ -n "${OPENBOX_PID:-}" ]; then kill "$OPENBOX_PID" 2>/dev/null || true; fi
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  OPENBOX_PID=
  XVFB_PID=
}

# Waits for a visible window of the given pid and prints its id.
wait_for_window() {
  local pid=$1 id=
  visible_window_of() {
    # No --sync: it would wait without limit for a window that never comes.
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)
    id=${id%%$'\n'*}
    [ -n "$id" ]
  }
  session_wait visible_window_of || return 1
  echo "$id"
}

# The absolute position and the size of a window's client area: "X Y WIDTH HEIGHT".
geometry_of() {
  local info x y width height
  info=$(xwininfo -id "$1")
  [[ $info =~ Absolute\ upper-left\ X:\ +(-?[0-9]+) ]] && x=${BASH_REMATCH[1]}
  [[ $info =~ Absolute\ upper-left\ Y:\ +(-?[0-9]+) ]] && y=${BASH_REMATCH[1]}
  [[ $info =~ Width:\ +([0-9]+) ]] && width=${BASH_REMATCH[1]}
  [[ $info =~ Height:\ +([0-9]+) ]] && height=${BASH_REMATCH[1]}
  echo "$x $y $width $height"
}

# Starts the program in the background with its standard error in $work/stderr and waits
# for its window: sets app_pid and window.
start_program() {
  "$@" 2>"$work/stderr" &
  app_pid=$!
  # shellcheck disable=SC2034 # the caller's
  window=$(wait_for_window "$app_pid") || fail "no window from $*"
}

# True when openbox manages the window: lists it as a client, has set its state to normal
# and has framed it.
window_is_managed() {
  local id=$1 list
  list=$(xprop -root _NET_CLIENT_LIST 2>/dev/null) || return 1
  [[ "${list#*# }, " == *"$(hex_id "$id"), "* ]] || return 1
  [[ $(xprop -id "$id" WM_STATE 2>/dev/null) == *"window state: Normal"* ]] || return 1
  [[ $(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null) == *" = "* ]]
}

# True when openbox names the window as the active one. It does so once the window has the
# input focus, and its key bindings (Alt+F4) then act on that window.
window_is_active() {
  [[ $(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null) == *"# $(hex_id "$1")" ]]
}

# Waits until openbox manages the window, asks it to activate the window and waits until it
# is active.
activate_window() {
  local id=$1
  session_wait window_is_managed "$id" || return 1
  # No --sync: it would wait without limit.
  xdotool windowactivate "$id" || return 1
  session_wait window_is_active "$id"
}

# Waits until the window is the active one; fails the test, naming the window as WHAT,
# otherwise.
wait_active() {
  session_wait window_is_active "$1" || fail "$2 does not get the focus"
}

# The window manager's frame around a client window: the client's parent, unless that is
# the root window. Prints nothing for a window not framed yet.
frame_window() {
  local tree
  tree=$(xwininfo -tree -id "$1" 2>/dev/null) || return 1
  grep -v '(the root window)' <<<"$tree" |
    sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p'
}

# "WIDTH HEIGHT" of a window.
window_size() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  [[ $info =~ Width:\ +([0-9]+) ]] || return 1
  local width=${BASH_REMATCH[1]}
  [[ $info =~ Height:\ +([0-9]+) ]] || return 1
  echo "$width ${BASH_REMATCH[1]}"
}

# True when the window has the size, given as "WIDTH HEIGHT".
window_has_size() {
  [[ $(window_size "$1") == "$2" ]]
}

# "WIDTH HEIGHT" of the client window with its frame; nothing while it has no frame.
frame_size() {
  local frame
  frame=$(frame_window "$1") || return 1
  [ -n "$frame" ] || return 1
  window_size "$frame"
}

# True when the client window with its frame has the size, given as "WIDTH HEIGHT".
frame_has_size() {
  [[ $(frame_size "$1") == "$2" ]]
}

# The text a selection (clipboard or primary) holds as UTF-8, trailing line breaks
# included, in the variable selection_text.
read_selection() {
  # The x keeps the trailing line breaks from the command substitution.
  selection_text=$(xclip -o -selection "$1" -t UTF8_STRING 2>/dev/null || true; printf x)
  selection_text=${selection_text%x}
}
selection_holds() {
  read_selection "$1"
  [[ $selection_text == "$2" ]]
}

# Waits for a selection (clipboard or primary) to hold exactly the expected UTF-8 text;
# otherwise shows both texts byte by byte and fails the test with WHAT.
expect_selection() {
  local selection=$1 expected=$2 what=$3
  session_wait selection_holds "$selection" "$expected" && return 0
  echo "expected:" >&2
  printf '%s' "$expected" | od -c >&2
  echo "got:" >&2
  printf '%s' "$selection_text" | od -c >&2
  fail "$what"
}

# The visible windows of the program (app_pid) titled exactly "Fehler", as its error box
# is, one id a line.
error_boxes() {
  xdotool search --all --onlyvisible --pid "$app_pid" --name '^Fehler$' 2>/dev/null || true
}
error_box_shows() {
  [ -n "$(error_boxes)" ]
}

# Qt on this session's X server, whatever desktop the test is started from, and text in
# UTF-8.
xcb_environment() {
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  export LC_ALL=C.UTF-8
}
