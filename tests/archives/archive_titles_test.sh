#!/usr/bin/env bash
# The driver's titles of real web archives, as wget writes them (compressed and not), against
# an independent reader's: every HTML record, its offset, URI, record ID, date, status and
# title as a browser shows it, byte for byte. The driver prints the records with a title, and
# with --files-without-title those without one; the reader prints both, so each run is
# compared with its share of the reader's lines.
#
# Skips (status 77) while the driver's --help does not name WARC, that is, before it reads
# archives.
#
# Usage: archive_titles_test.sh DRIVER [PYTHON]
set -euo pipefail

driver=$1
python=${2:-/usr/bin/python3}
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../scripts/script_support.sh
. "$here/../scripts/script_support.sh"

# shellcheck source=archive_test_support.sh
. "$here/archive_test_support.sh"
start_archive_test "$driver" "$python" html5lib python3-html5lib

"$python" "$here/make_archives.py" --out site
"$python" "$here/make_archives.py" --no-doc --plain --out generated
archives=(site.warc.gz site.warc generated.warc)
"$python" "$here/reference_titles.py" "${archives[@]}" >reference.jsonl ||
  fail "the reference reader could not read the archives"

# The archives hold what this test is about; an empty crawl would pass vacuously.
for corner in '"status": 404' '"status": 0,' '"title": null}' '"title": ""}' 'Ã¯ve' 'Привет' 'Да' \
    'Gzipped, then chunked' 'Deflate without a wrapper' '/doc/'; do
  grep -qF -- "$corner" reference.jsonl || fail "the archives have no record with $corner"
done

fail_details() {
  if [ -f driver.err ]; then echo "driver's standard error:"; cat driver.err; fi
}
compare() {
  local expected=$1
  shift
  local status=0
  "$driver" --decode --json "$@" "${archives[@]}" >driver.jsonl 2>driver.err || status=$?
  [ "$status" -eq 0 ] || fail "the driver exited with status $status over ${archives[*]}"
  diff -u "$expected" driver.jsonl >&2 ||
    fail "the driver's titles (${*:-with a title}) differ from the reference reader's (- reference, + driver)"
}
grep -vF '"title": null}' reference.jsonl >with_title.jsonl || true
grep -F '"title": null}' reference.jsonl >without_title.jsonl || true
compare with_title.jsonl
compare without_title.jsonl --files-without-title
echo "$(wc -l <reference.jsonl) HTML records in ${archives[*]}: same titles"
