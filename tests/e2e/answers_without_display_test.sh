#!/usr/bin/env bash
# The window program answers --help and --version without a display: on standard output,
# with exit status 0 and nothing on standard error, in an environment that names no window
# system at all, where any start of Qt's would fail.
#
# Usage: answers_without_display_test.sh PROGRAM VERSION
set -euo pipefail

program=$1
version=$2

. "$(dirname "$0")/e2e_support.sh"

make_work
trap cleanup EXIT
quiet_environment

# Runs the program with the arguments and no display, and checks that it answers with
# status 0 and nothing on standard error; the answer is left in $work/stdout.
expect_answer() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" \
    >"$work/stdout" 2>"$work/stderr" || status=$?
  expect_equal "exit status of $*" "$status" 0
  expect_equal "standard error of $*" "$(<"$work/stderr")" ""
}

expect_answer --version
expect_equal "version" "$(<"$work/stdout")" "htmltitles $version"
[ "$(wc -l <"$work/stdout")" -eq 1 ] || fail "the version is not one line"

for arguments in "--help" "--version --help"; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  expect_answer $arguments
  usage=$(<"$work/stdout")
  [[ $usage == "Usage: htmltitles [--help | --version]"$'\n'* ]] ||
    fail "no usage for $arguments: [$usage]"
  [[ $usage == *"htmltitles-cli --help"* && $usage == *"man htmltitles"* ]] ||
    fail "the usage names neither the driver nor the manual: [$usage]"
done

# Anything else is no answer: the program goes on to look for a display, which is missing.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" -h >"$work/stdout" \
  2>"$work/stderr" || status=$?
expect_equal "exit status of -h" "$status" 1
expect_equal "standard output of -h" "$(<"$work/stdout")" ""
echo "PASS"
