#!/usr/bin/env bash
# The window program told to end during a long run: under a private X server with openbox, a
# run over a directory of many pages is started with the keyboard, and once the run is reading
# the pages SIGTERM or SIGHUP is sent, or the window is closed through openbox (Alt+F4), which
# the window takes while the run goes on. The program must end with exit
# status 0 and nothing on standard error, having read far fewer pages than the directory
# holds: the run was abandoned, not finished.
#
# The program runs under a parent that never reaps it, so that its exit status and its read
# count stay in /proc once it has ended.
#
# Usage: busy_run_test.sh PROGRAM END
#   END: TERM | HUP | CLOSE
# Needs xvfb, openbox, x11-utils, xdotool and perl (Debian's perl-base).
set -euo pipefail

program=$1
end=$2
pages=200000
# Reads before the end is asked for: proof that the run is under way, far below a whole run.
reads_before_end=20000

. "$(dirname "$0")/xvfb_session.sh"

make_work
parent_pid=
# The parent, which never reaps the program, is a child of this shell: it ends before the
# session stops, whose wait would wait for it too.
before_cleanup() {
  if [ -n "$parent_pid" ]; then
    kill "$parent_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# The read system calls the process has made so far.
reads() {
  awk '/^syscr:/ { print $2 }' "/proc/$app_pid/io"
}

quiet_environment

# The pages are hard links to a few small files: a directory entry each, quick to make and
# to remove, and each still opened and read on its own. A file takes at most 65,000 links.
mkdir "$work/pages" "$work/sources"
for source in 0 1 2 3 4 5 6 7; do
  echo "<html><head><title>Page $source</title></head></html>" >"$work/sources/$source.htm"
done
(cd "$work/pages" && perl -e 'for (1 .. $ARGV[0]) {
  link("../sources/" . ($_ % 8) . ".htm", sprintf("p%06d.htm", $_)) or die "link: $!\n" }' \
  "$pages")

xvfb_session_start

sh -c '"$1" 2>"$2" & echo $! >"$3"; exec sleep 600' sh "$program" "$work/stderr" \
  "$work/pid" &
parent_pid=$!
session_wait test -s "$work/pid" || fail "the program did not start"
app_pid=$(<"$work/pid")
window=$(wait_for_window "$app_pid") || fail "no window"

activate_window "$window" || fail "openbox does not manage and activate the window"
xdotool type --delay 5 "$work/pages"
xdotool key Tab
before=$(reads)
xdotool key Return

# Looked at every 0.05 s, so that the run is not far past the mark when the end is asked for;
# and given twice the usual time, since a loaded machine reads slowly.
run_under_way() {
  ! program_ended || fail "the program ended too early"
  (($(reads) - before >= reads_before_end))
}
SESSION_POLL_INTERVAL=0.05 SESSION_TIME_LIMIT=$((SESSION_TIME_LIMIT * 2)) \
  session_wait run_under_way || fail "the run did not get under way"
if [ "$end" = CLOSE ]; then
  xdotool key alt+F4
  how="a close request"
else
  kill -"$end" "$app_pid"
  how="SIG$end"
fi

# Bounded: a program that goes on with the run fails rather than stalls.
session_wait program_ended || fail "the program did not end on $how"

read_during_run=$(($(reads) - before))
# The last field of stat is the status as wait reports it: 0 for exit status 0.
wait_status=$(awk '{ print $NF }' "/proc/$app_pid/stat")
[ "$wait_status" -eq 0 ] ||
  fail "the program did not end with exit status 0 (wait status $wait_status)"
[ ! -s "$work/stderr" ] || fail "the program wrote on standard error"
((read_during_run < pages)) ||
  fail "the run was not abandoned: $read_during_run reads for $pages pages"
echo "PASS: $how during a run ($read_during_run reads for $pages pages)"
