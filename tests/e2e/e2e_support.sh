# shellcheck shell=bash
# Sourced by the end-to-end tests, with or without an X server: the work folder and its
# cleanup, failing with the program's standard error, bounded waits and an environment in
# which only the program itself speaks on standard error. Sourcing it defines functions and
# settings only; the caller makes the work folder (script_support.sh's make_work) and sets
# its own exit trap:
#
#   make_work
#   trap cleanup EXIT
#
# The program a test starts goes in app_pid, its standard error, where the test keeps it, in
# $work/stderr.

. "$(dirname "${BASH_SOURCE[0]}")/../scripts/script_support.sh"

app_pid=

# How long a step may take before the test fails instead of stalling; generous, since a
# loaded machine is slow and a step that is ready never waits this long.
SESSION_TIME_LIMIT=${SESSION_TIME_LIMIT:-30}
# How often a wait looks again.
SESSION_POLL_INTERVAL=${SESSION_POLL_INTERVAL:-0.1}

# Runs the command every SESSION_POLL_INTERVAL seconds until it succeeds; returns 1 once
# SESSION_TIME_LIMIT seconds have passed.
session_wait() {
  local deadline=$((SECONDS + SESSION_TIME_LIMIT))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep "$SESSION_POLL_INTERVAL"
  done
}

# Kills the program if it still runs.
stop_program() {
  if [ -n "${app_pid:-}" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid" 2>/dev/null || true
  fi
}

# The exit trap: ends the program, runs the caller's before_cleanup when it defines one (for
# what the test started beside the program), stops the X session when the test has the
# session helper, and removes the work folder.
cleanup() {
  stop_program
  if declare -F before_cleanup >/dev/null; then before_cleanup; fi
  if declare -F xvfb_session_stop >/dev/null; then xvfb_session_stop; fi
  remove_work
}

# A failure shows the program's standard error after its message.
fail_details() {
  if [ -n "${work:-}" ] && [ -s "$work/stderr" ]; then
    echo "--- the program's standard error:"
    cat "$work/stderr"
  fi
}

expect_equal() {
  local what=$1 actual=$2 expected=$3
  [[ $actual == "$expected" ]] || fail "$what: expected [$expected], got [$actual]"
}

# True once the program has ended: its /proc entry is gone (bash reaps a child as it ends)
# or it is a zombie (its parent has not reaped it yet, or never does).
program_ended() {
  local stat
  stat=$(cat "/proc/$app_pid/stat" 2>/dev/null) || return 0
  [[ $stat == *") Z "* ]]
}

# Waits for the program, a child of this shell, to end and sets exit_status; a program that
# does not end is killed and the test fails ("the program did not end WHEN") rather than
# stalls.
wait_for_exit() {
  local when=${1:-}
  if ! session_wait program_ended; then
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    fail "the program did not end${when:+ $when}"
  fi
  exit_status=0
  # shellcheck disable=SC2034 # the caller's
  wait "$app_pid" || exit_status=$?
  app_pid=
}

# Qt warns on standard error when its runtime directory is missing, and a build with
# LeakSanitizer lists the suppressions it used; neither is the program's say.
quiet_environment() {
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
  export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0
}

# Prints a display number that no server holds, as ":N".
free_display() {
  local number
  for number in $(seq 7000 7100); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
      echo ":$number"
      return 0
    fi
  done
  return 1
}
