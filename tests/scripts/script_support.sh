# shellcheck shell=bash
# Sourced by the test scripts that check the programs as processes (and, through
# e2e_support.sh, by the end-to-end tests): failing with a message, and the work folder.
# Sourcing it defines functions only; the caller makes the work folder and sets the exit
# trap that removes it:
#
#   make_work
#   trap remove_work EXIT

# Ends the script with status 1 and "FAIL: " and the message on standard error. A script
# with more to show when it fails (a trace, the program's standard error) defines
# fail_details, whose output follows the message.
fail() {
  echo "FAIL: $*" >&2
  if declare -F fail_details >/dev/null; then fail_details >&2; fi
  exit 1
}

# Makes the work folder, $work.
make_work() {
  work=$(mktemp -d)
}

# Removes the work folder, if there is one.
remove_work() {
  if [ -n "${work:-}" ]; then rm -rf "$work"; fi
}
