# Sourced by the end-to-end tests: starts a private X server (Xvfb) with the openbox
# window manager on a free display, exports DISPLAY, and stops both when the sourcing
# script exits. Needs xvfb, openbox and x11-utils (xdpyinfo).

xvfb_session_start() {
  # Xvfb picks the display itself and writes its number once it accepts connections, so
  # sessions started side by side (ctest -j) never share a display.
  local display_file tries display=
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for tries in $(seq 100); do
    display=$(<"$display_file")
    [ -n "$display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$display_file"
  if [ -z "$display" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    echo "cannot start Xvfb" >&2
    return 1
  fi
  export DISPLAY=":$display"
  openbox --sm-disable >/dev/null 2>&1 &
  OPENBOX_PID=$!
  # openbox owns the screen once it has set the supporting-window property.
  for tries in $(seq 50); do
    case $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) in *"window id"*) break ;; esac
    sleep 0.1
  done
  trap xvfb_session_stop EXIT
}

xvfb_session_stop() {
  [ -n "${OPENBOX_PID:-}" ] && kill "$OPENBOX_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  OPENBOX_PID=
  XVFB_PID=
}

# Waits up to 10 s for a visible window of the given pid and prints its id.
wait_for_window() {
  local pid=$1 id tries
  for tries in $(seq 100); do
    # No --sync: it would wait without limit for a window that never comes.
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)
    id=${id%%$'\n'*}
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
