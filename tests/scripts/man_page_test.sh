#!/usr/bin/env bash
# The manual pages: each renders without a warning, the driver's page names every option and
# every exit status that its --help lists, and the window's page every exit status.
#
# Usage: man_page_test.sh DRIVER DRIVER_PAGE WINDOW_PAGE
set -euo pipefail

driver=$1
driver_page=$2
window_page=$3

. "$(dirname "$0")/script_support.sh"

# The page as a reader sees it, one paragraph a line so that nothing is broken or hyphenated.
render() {
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=1000 man -l "$1"
}

for page in "$driver_page" "$window_page"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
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
help_statuses=$(sed -n '/^Exit status:/,$p' <<<"$help" | grep -oE '(^|[ ,:])[0-9]+ ' | tr -d ' ,:' |
  sort -n)
[ -n "$help_statuses" ] || fail "no exit statuses found in --help"
[ "$(statuses "$text")" = "$help_statuses" ] ||
  fail "$driver_page lists the exit statuses $(statuses "$text" | xargs), --help $(xargs <<<"$help_statuses")"
[ "$(statuses "$(render "$window_page")" | xargs)" = "0 1" ] ||
  fail "$window_page does not list the exit statuses 0 and 1"
echo "PASS"
