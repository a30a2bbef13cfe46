#!/usr/bin/env bash
# Which files the driver opens for reading, seen by strace: the regular pages only. A FIFO,
# devices and symlinks to them are looked at through O_PATH, which opens nothing, and end
# the run with their message; opening /dev/ptmx for reading would allocate a terminal.
#
# Usage: look_before_open_test.sh DRIVER
set -euo pipefail

driver=$1
command -v strace >/dev/null || { echo "strace is not installed"; exit 77; }
. "$(dirname "$0")/script_support.sh"
make_work
trap remove_work EXIT
# LeakSanitizer cannot run under ptrace and aborts the traced driver at its exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# The last trace, where there is one, follows the message.
fail_details() {
  if [ -f "$work/trace" ]; then cat "$work/trace"; fi
}

# Makes one entry named $2 in the directory $1.
make_entry() {
  local directory=$1 name=$2
  case $name in
    page.htm) printf '<title>Page</title>\n' >"$directory/page.htm" ;;
    fifo.htm) mkfifo "$directory/fifo.htm" ;;
    ptmx.htm) ln -s /dev/ptmx "$directory/ptmx.htm" ;;
    zero.htm) ln -s /dev/zero "$directory/zero.htm" ;;
    null.htm) ln -s /dev/null "$directory/null.htm" ;;
    link.htm) printf '<title>Page</title>\n' >"$directory/target.txt"
      ln -s target.txt "$directory/link.htm" ;;
  esac
}

# Each name alone in its directory, so that the run reaches it whatever the order.
for name in fifo.htm ptmx.htm zero.htm null.htm link.htm page.htm; do
  single=$work/single-$name
  mkdir "$single"
  make_entry "$single" "$name"
  status=0
  strace -f -qq -e trace=open,openat -o "$work/trace" "$driver" "$single" \
    >"$work/out" 2>"$work/err" || status=$?
  case $name in
    page.htm | link.htm)
      [ "$status" -eq 0 ] || fail "$name: exit status $status: $(<"$work/err")"
      grep -q "\"$name\", O_RDONLY" "$work/trace" || fail "$name was not opened for reading"
      [ "$(<"$work/out")" = page ] || fail "$name: titles [$(<"$work/out")]"
      ;;
    *)
      [ "$status" -eq 2 ] || fail "$name: exit status $status, not 2"
      grep -q "kann nicht" "$work/err" || fail "$name: no message: $(<"$work/err")"
      if grep "\"$name\"" "$work/trace" | grep -v O_PATH | grep -q .; then
        fail "$name was opened for more than a look"
      fi
      grep -q "\"$name\", O_RDONLY|O_CLOEXEC|O_PATH" "$work/trace" || fail "$name was not looked at"
      ;;
  esac
done
echo "PASS"
