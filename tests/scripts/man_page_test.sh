#!/usr/bin/env bash
# The manual pages: each renders without a warning and within 80 columns, the driver's page
# names every option and every exit status that its --help lists, and the window's page every
# exit status. The driver's page and the README's section on the driver, which state the
# thread limits by hand, state the numbers that --help takes from the program.
#
# Usage: man_page_test.sh DRIVER DRIVER_PAGE WINDOW_PAGE README
set -euo pipefail

driver=$1
driver_page=$2
window_page=$3
readme=$4

. "$(dirname "$0")/script_support.sh"

# The page as a reader sees it, one paragraph a line so that nothing is broken or hyphenated.
render() {
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=1000 man -l "$1"
}

# Every line fits a terminal of 80 columns: the text is filled to it, while what .EX shows
# (examples, output) stands as written and must be broken by hand. Prints the widest line's
# width in characters, a space and the line.
widest_line() {
  local LC_ALL=C.UTF-8 line widest=""
  while IFS= read -r line; do
    [ ${#line} -le ${#widest} ] || widest=$line
  done
  printf '%s %s' ${#widest} "$widest"
}

for page in "$driver_page" "$window_page"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
  widest=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man -l "$page" | widest_line)
  [ "${widest%% *}" -le 80 ] || fail "$page has a line of ${widest%% *} columns: ${widest#* }"
done

help=$("$driver" --help)
text=$(render "$driver_page")
# The options are the words that begin with "-" on the lines that begin with an option.
options=$(grep -E '^ +-' <<<"$help" | grep -oE '(^|[ ,])--?[[:alnum:]][-[:alnum:]]*|(^| )--( |$)' |
  tr -d ' ,' | sort -u)
[ -n "$options" ] || fail "no options found in --help"
for option in $options; do
  grep -qE -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|$)" <<<"$text" ||
    fail "$driver_page does not name $option"
done

# The exit statuses, each a tag of its own under EXIT STATUS.
statuses() {
  sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$1" | grep -oE '^ +[0-9]+( |$)' | tr -d ' ' | sort -n
}
# --help may name a status again where --check gives it a meaning of its own; the page names
# each once, with all its meanings.
help_statuses=$(sed -n '/^Exit status:/,$p' <<<"$help" | grep -oE '(^|[ ,:])[0-9]+ ' | tr -d ' ,:' |
  sort -nu)
[ -n "$help_statuses" ] || fail "no exit statuses found in --help"
[ "$(statuses "$text")" = "$help_statuses" ] ||
  fail "$driver_page lists the exit statuses $(statuses "$text" | xargs), --help $(xargs <<<"$help_statuses")"
[ "$(statuses "$(render "$window_page")" | xargs)" = "0 1 74" ] ||
  fail "$window_page does not list the exit statuses 0, 1 and 74"
# The thread limits of a text on -j, as "LEAST to MOST, FIRST at the start, up to GROW": the
# range the option takes, and the default threads at the start and at most. A part the text
# does not state is left empty.
# (No stage of these pipelines stops reading early: under pipefail, the stage before it could
# then fail by SIGPIPE.)
thread_limits() {
  local text range first grow
  text=$(tr -s ' \n' '  ' <<<"$1")
  range=$(grep -oE '[0-9]+ to [0-9]+' <<<"$text" | sed -n 1p || true)
  first=$(grep -oE "at most [0-9]+, start" <<<"$text" | grep -oE '[0-9]+' | sed -n 1p || true)
  grow=$(grep -oE 'up to [0-9]+' <<<"$text" | grep -oE '[0-9]+' | sed -n 1p || true)
  echo "$range, $first at the start, up to $grow"
}

# The lines from the first that matches START up to, not including, the next that matches END.
lines_from() {
  awk -v start="$1" -v end="$2" 'done { next } on && $0 ~ end { done = 1; next }
    $0 ~ start { on = 1 } on'
}
# -j's lines in --help: its own and those that go on under it.
help_threads=$(lines_from '^ +-j, --threads' '^ +-|^$' <<<"$help")
# -j's paragraph in the page: its tag and what follows, up to the next tag.
page_threads=$(lines_from '^ +-j, --threads' '^ +-' <<<"$text")
# -j's item in the README's section on the driver, up to the next item.
readme_threads=$(lines_from '^## The command-line driver' '^## ' <"$readme" |
  lines_from '^- `-j' '^- |^$')

expected=$(thread_limits "$help_threads")
[[ $expected =~ ^[0-9]+\ to\ [0-9]+,\ [0-9]+\ at\ the\ start,\ up\ to\ [0-9]+$ ]] ||
  fail "no thread limits found in --help: $expected"
check_thread_limits() {
  local stated
  stated=$(thread_limits "$2")
  [ "$stated" = "$expected" ] ||
    fail "$1 states the thread limits as '$stated', --help as '$expected'"
}
check_thread_limits "$driver_page" "$page_threads"
check_thread_limits "$readme" "$readme_threads"
echo "PASS"
