# Sourced by the end-to-end tests: starts a private X server (Xvfb) with the openbox
# window manager on a free display, exports DISPLAY, and stops both when the sourcing
# script exits. Needs xvfb, openbox, x11-utils (xdpyinfo, xprop) and xdotool.

# How long a step may take before the test fails instead of stalling; generous, since a
# loaded machine is slow and a step that is ready never waits this long.
SESSION_TIME_LIMIT=${SESSION_TIME_LIMIT:-30}

# Runs the command every tenth of a second until it succeeds; returns 1 once the session's
# time limit has passed.
session_wait() {
  local deadline=$((SECONDS + SESSION_TIME_LIMIT))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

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
  xdotool set_num_desktops $((desktops + 1)) || return 1
  while_openbox_runs desktop_count_is $((desktops + 1)) || return 1
  # The first synthetic key after openbox has started makes the server announce a new
  # keyboard map; openbox then drops its key bindings and takes them again, and a key that
  # comes meanwhile (the first Alt+F4) goes to the window instead. This key makes that
  # happen now; going back to the old number of desktops shows openbox has handled it.
  xdotool key shift || return 1
  xdotool set_num_desktops "$desktops" || return 1
  while_openbox_runs desktop_count_is "$desktops"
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
  trap xvfb_session_stop EXIT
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
