#!/usr/bin/env bash
# The cluster recipe (cluster/htmltitles_dask.py) on a local cluster of two workers running
# the real driver: the parts, put together, are the driver's output over the same archives
# in one run; a second run writes only the part that is missing; an archive that cannot be
# read is named on standard error with status 1, and every other part is written.
#
# Skips (status 77) while the driver's --help does not name WARC, that is, before it reads
# archives.
#
# Usage: dask_recipe_test.sh DRIVER RECIPE [PYTHON]
set -euo pipefail

driver=$1
recipe=$2
python=${3:-/usr/bin/python3}
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../scripts/script_support.sh
. "$here/../scripts/script_support.sh"

# shellcheck source=archive_test_support.sh
. "$here/archive_test_support.sh"
start_archive_test "$driver" "$python" dask.distributed python3-distributed

"$python" "$here/make_archives.py" --no-doc --out one
"$python" "$here/make_archives.py" --no-doc --plain --out two
archives=(one.warc.gz two.warc one.warc)
"$driver" --decode --json "${archives[@]}" >expected.jsonl || fail "the driver failed in one run"
[ -s expected.jsonl ] || fail "the driver found no titles in ${archives[*]}"

recipe() {
  "$python" "$recipe" --local 2 --cli "$driver" "$@" 2>recipe.err
}
fail_details() {
  if [ -f recipe.err ]; then echo "the recipe's standard error:"; cat recipe.err; fi
}

recipe --out parts "${archives[@]}" || fail "the recipe exited with status $?"
[ "$(ls -A parts)" = "$(printf 'part-%05d.jsonl\n' 0 1 2)" ] ||
  fail "the parts are not one an archive, or a temporary file is left: $(ls -A parts)"
cat parts/part-*.jsonl | cmp -s - expected.jsonl ||
  fail "the parts put together differ from the driver's output in one run"

# A second run writes the part that is missing and leaves the others as they are.
touch -d 2001-02-03 parts/part-00000.jsonl parts/part-00002.jsonl
rm parts/part-00001.jsonl
recipe --out parts "${archives[@]}" || fail "the second run exited with status $?"
cat parts/part-*.jsonl | cmp -s - expected.jsonl || fail "the second run's parts differ"
for index in 0 2; do
  [ "$(date -r "parts/part-0000$index.jsonl" +%F)" = 2001-02-03 ] ||
    fail "the second run wrote part-0000$index.jsonl again"
done

# An archive that is not there: the others' parts are written, it is named, status 1.
status=0
recipe --out partial one.warc.gz missing.warc one.warc || status=$?
[ "$status" -eq 1 ] || fail "a missing archive gave status $status, not 1"
grep -q 'missing\.warc' recipe.err || fail "the missing archive is not named on standard error"
[ "$(ls -A partial)" = "$(printf 'part-%05d.jsonl\n' 0 2)" ] ||
  fail "not the two readable archives' parts: $(ls -A partial)"
"$driver" --decode --json one.warc.gz one.warc >readable.jsonl
cat partial/part-*.jsonl | cmp -s - readable.jsonl || fail "the readable archives' parts differ"
echo "the recipe's parts match the driver's run over ${archives[*]}"
