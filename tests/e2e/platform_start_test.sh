#!/usr/bin/env bash
# The window program's start on window systems other than a reachable X server, none of which
# needs one: offscreen starts and ends on SIGTERM with status 0; a platform without a screen
# (linuxfb without a framebuffer), one that is not installed and a display that no server
# holds each end with status 1 and the program's one line on standard error, nothing else.
#
# Usage: platform_start_test.sh PROGRAM CASE
#   CASE: offscreen | linuxfb | unknown_platform | unreachable_display
set -euo pipefail

program=$1
case_name=$2
program_file=$(readlink -f "$program")

. "$(dirname "$0")/e2e_support.sh"

make_work
trap cleanup EXIT
quiet_environment

hint="start it from a desktop session, or set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM"

# Runs the program to its end in the given environment and checks the exit status 1 and
# that standard error holds exactly the expected line.
expect_one_line() {
  local expected=$1
  shift
  local status=0
  env "$@" "$program" 2>"$work/stderr" || status=$?
  expect_equal "exit status" "$status" 1
  expect_equal "standard error" "$(<"$work/stderr")" "$expected"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "more than one line on standard error"
}

# True once the process runs the program and catches SIGTERM (bit 15 of SigCgt): its
# handler is installed. Until the program is started, the process is this shell's child,
# which may catch the signal itself.
catches_sigterm() {
  local mask
  [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$program_file" ] || return 1
  mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}

# True once the program catches SIGTERM or has ended.
catches_sigterm_or_ended() {
  catches_sigterm "$app_pid" || program_ended
}

case $case_name in
  offscreen)
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$program" 2>"$work/stderr" &
    app_pid=$!
    session_wait catches_sigterm_or_ended || true
    catches_sigterm "$app_pid" || fail "the program did not get as far as its signal handlers"
    kill -TERM "$app_pid"
    # Bounded: a program that ignores the signal fails rather than stalls.
    wait_for_exit "on SIGTERM"
    expect_equal "exit status" "$exit_status" 0
    # The offscreen platform notes what it does not support (the window's size hints), and
    # that is all it may say.
    expect_equal "standard error" \
      "$(grep -v '^This plugin does not support ' "$work/stderr" || true)" ""
    ;;
  linuxfb)
    # A framebuffer device that does not exist, so that a machine with one fails alike.
    expect_one_line \
      "htmltitles: the window system \"linuxfb\" has no screen to show the window on; $hint" \
      -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=linuxfb:fb=/nonexistent-framebuffer
    ;;
  unknown_platform)
    expect_one_line \
      "htmltitles: the window system \"nonesuch\" that QT_QPA_PLATFORM names cannot be started; unset it or name one that is installed" \
      -u WAYLAND_DISPLAY QT_QPA_PLATFORM=nonesuch DISPLAY=:0
    ;;
  unreachable_display)
    display=$(free_display) || fail "no free display number"
    expect_one_line "htmltitles: cannot connect to the display (DISPLAY=\"$display\"); $hint" \
      -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
