# Sourced by the end-to-end tests: starts a private X server (Xvfb) with the openbox
# window manager on a free display, exports DISPLAY, and stops both when the sourcing
# script exits. Needs xvfb, openbox and x11-utils (xdpyinfo).

xvfb_session_start() {
  local display
  for display in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    local tries
    for tries in $(seq 50); do
      if DISPLAY=":$display" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$display"
        break 2
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
  done
  if [ -z "${XVFB_PID:-}" ]; then
    echo "cannot start Xvfb" >&2
    return 1
  fi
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
    id=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
