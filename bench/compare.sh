#!/usr/bin/env bash
# Whole-program comparison: the driver against the floor of a sequential reader and the
# tools people use instead (ripgrep with its default threads and with one, grep), on each
# corpus, with hyperfine; then the driver's peak memory (maximum resident set) with one
# thread and with its default threads. Prints two tables: medians of time with their
# ratios, and medians of peak memory. The driver with --decode, titles as a browser shows
# them, is timed and measured beside it (decode, dec/drv).
#
#   [BASELINE_CLI=OLD] [CLI=NEW] bench/compare.sh [--cold] CORPUS_FOLDER [RUNS]
#
# BASELINE_CLI names another build of the driver, such as one from before a change. It is
# timed in the same hyperfine run as the driver and measured beside it, and both tables add
# the ratios new / old. CLI names the driver to measure instead of this checkout's build.
#
# --cold drops the page cache before every run (as root only), so each command reads from
# the disk, as a first run over a folder does.
#
# The corpora are made (once) inside CORPUS_FOLDER: 10,000 pages of 8 KB, 200 of 1 MB,
# 100,000 of 2 KB, 8 pages that are one title line of 40 MiB each and 150 of 1 to 5 MiB
# (about 770 MB on the disk together), and each of Debian's documentation packages
# python3.11-doc, libboost1.81-doc and apache2-doc with its HTML files flattened into one
# folder. Trees, read with -r, have a table of their own: those four packages with
# openjdk-17-doc as they are installed (tree-debian-doc, 1,800 directories, 17,000 pages),
# and 1,000 directories of 100 pages of 2 KB three levels deep (tree-1000x100); there
# --check is timed against -r --decode, which reads the same titles (chk/dec). Web archives
# have the last table: one crawl of python3.11-doc made by wget from a local server, and eight
# copies of it, against gzip -dc of the same files in turn. The tools and the documentation
# packages are installed where they are missing.
set -euo pipefail
# A failure inside $(...) ends the script too.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

usage="usage: [BASELINE_CLI=OLD] [CLI=NEW] bench/compare.sh [--cold] CORPUS_FOLDER [RUNS]"
prepare=()
cold=
if [ "${1:-}" = --cold ]; then
  shift
  [ "$(id -u)" -eq 0 ] || { echo "--cold needs root to drop the page cache" >&2; exit 1; }
  prepare=(--prepare "sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'")
  cold=1
fi
corpora=${1:?$usage}
runs=${2:-10}
mkdir -p "$corpora"
corpora=$(cd "$corpora" && pwd)

doc_packages=(python3.11-doc libboost1.81-doc apache2-doc openjdk-17-doc)
scripts/install-deps hyperfine ripgrep time wget "${doc_packages[@]}"

driver_of() {  # variable-name: the absolute path of the driver it names
  local path=${!1}
  if [ ! -f "$path" ] || [ ! -x "$path" ]; then
    echo "$1: not an executable file: $path" >&2
    exit 1
  fi
  realpath "$path"
}

bin=build/bench
targets=(read_floor make_corpus)
if [ -n "${CLI:-}" ]; then
  cli=$(driver_of CLI)
else
  targets+=(htmltitles-cli)
  cli=$PWD/$bin/cli/htmltitles-cli
fi
baseline=
[ -z "${BASELINE_CLI:-}" ] || baseline=$(driver_of BASELINE_CLI)
drivers=("$cli")
[ -z "$baseline" ] || drivers+=("$baseline")

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target "${targets[@]}" >/dev/null

# Each corpus is made in a hidden folder and then renamed, so that an interrupted run leaves
# none half made; the tables skip hidden folders.
make_corpus() {  # name [--title-lines] count size [untitled | largest]
  local name=$1
  shift
  local mode=()
  if [ "$1" = --title-lines ]; then
    mode=(--title-lines)
    shift
  fi
  [ -d "$corpora/$name" ] && return 0
  rm -rf "$corpora/.$name"
  "$bin/bench/make_corpus" "${mode[@]}" "$corpora/.$name" "$@"
  mv "$corpora/.$name" "$corpora/$name"
}
make_corpus 10000x8k 10000 8192
make_corpus 200x1m-6-untitled 200 1048576 6
make_corpus 100000x2k 100000 2048
make_corpus 8x40m-title-line --title-lines 8 41943040
make_corpus 150x1-5m-title-line --title-lines 150 1048576 5242880

flatten() {  # name source-folder
  local target="$corpora/$1"
  [ -d "$2" ] || return 0
  [ -d "$target" ] && return 0
  rm -rf "$corpora/.$1"
  mkdir -p "$corpora/.$1"
  find -L "$2" -type f -iname '*.htm*' -print0 |
    while IFS= read -r -d '' file; do
      cp "$file" "$corpora/.$1/$(echo "${file#"$2"/}" | tr '/' '_')"
    done
  mv "$corpora/.$1" "$target"
}
flatten python3.11-doc /usr/share/doc/python3.11/html
flatten libboost1.81-doc /usr/share/doc/libboost1.81-doc
flatten apache2-doc /usr/share/doc/apache2-doc/manual

# The installed documentation as a site: each package's folder with what its links lead to
# copied in, so that the tree holds its pages and no links.
if [ ! -d "$corpora/tree-debian-doc" ]; then
  rm -rf "$corpora/.tree-debian-doc"
  mkdir -p "$corpora/.tree-debian-doc"
  for package in "${doc_packages[@]}"; do
    cp -rL "/usr/share/doc/$package" "$corpora/.tree-debian-doc/"
  done
  mv "$corpora/.tree-debian-doc" "$corpora/tree-debian-doc"
fi
if [ ! -d "$corpora/tree-1000x100" ]; then
  rm -rf "$corpora/.tree-1000x100" "$corpora/.tree-pages"
  "$bin/bench/make_corpus" "$corpora/.tree-pages" 100 2048
  for a in 0 1 2 3 4 5 6 7 8 9; do
    for b in 0 1 2 3 4 5 6 7 8 9; do
      mkdir -p "$corpora/.tree-1000x100/d$a/d$b"
      for c in 0 1 2 3 4 5 6 7 8 9; do
        cp -r "$corpora/.tree-pages" "$corpora/.tree-1000x100/d$a/d$b/d$c"
      done
    done
  done
  rm -rf "$corpora/.tree-pages"
  mv "$corpora/.tree-1000x100" "$corpora/tree-1000x100"
fi

echo "driver: $cli"
[ -z "$baseline" ] || echo "old:    $baseline"
echo
echo "Time (median of $runs runs; ratios are the first named / the second):"
header=(corpus driver driver-j1 decode)
[ -z "$baseline" ] || header+=(old old-j1)
header+=(floor rg rg-j1 grep)
[ -z "$baseline" ] || header+=(drv/old j1/old-j1)
header+=(drv/floor j1/floor drv/rg drv/rg-j1 drv/grep dec/drv)
printf '%-20s' "${header[0]}"
printf ' %10s' "${header[@]:1}"
echo

# What both tables of times print with: the medians of hyperfine's CSV by command name, and a
# column of milliseconds, of text or of a ratio of two medians.
awk_medians='
    function ms(seconds) { return sprintf("%.1fms", seconds * 1000) }
    function column(text) { printf " %10s", text }
    function ratio(a, b) { printf " %10.2f", median[a] / median[b] }
    NR > 1 { median[$1] = $4 }'

time_commands() {  # name csv hyperfine-command-arguments...: the times into csv, or the failure
  local name=$1 csv=$2 log
  shift 2
  log=$(mktemp)
  if ! hyperfine -N --warmup 2 --runs "$runs" --export-csv "$csv" "${prepare[@]}" "$@" \
    >/dev/null 2>"$log"; then
    printf '%-20s hyperfine failed:\n' "$name"
    cat "$log"
    rm -f "$csv" "$log"
    return 1
  fi
  rm -f "$log"
}

flat_corpora() {  # the corpora of one folder each, without the trees and the archives
  local corpus
  for corpus in "$corpora"/*/; do
    case $(basename "$corpus") in tree-* | warc-*) ;; *) echo "${corpus%/}" ;; esac
  done
}

for corpus in $(flat_corpora); do
  name=$(basename "$corpus")
  commands=(-n driver "$cli $corpus")
  [ -z "$baseline" ] || commands+=(-n old "$baseline $corpus")
  commands+=(-n driver-j1 "$cli -j1 $corpus" -n decode "$cli --decode $corpus")
  [ -z "$baseline" ] || commands+=(-n old-j1 "$baseline -j1 $corpus")
  # Each command reads the same files: the entries whose names hold ".htm" in any case.
  commands+=(
    -n floor "$bin/bench/read_floor $corpus"
    -n rg "rg -m1 -i --max-depth 1 --no-ignore --hidden --iglob '*.htm*' '<title>' $corpus"
    -n rg-j1 "rg -j1 -m1 -i --max-depth 1 --no-ignore --hidden --iglob '*.htm*' '<title>' $corpus"
    -n grep "sh -c 'find $corpus -maxdepth 1 -iname \"*.htm*\" -type f -print0 | xargs -0 grep -m1 -i \"<title>\" >/dev/null'"
  )
  csv=$(mktemp)
  time_commands "$name" "$csv" "${commands[@]}" || continue
  awk -F, -v name="$name" -v with_old="$baseline" '
    '"$awk_medians"'
    END {
      printf "%-20s", name
      column(ms(median["driver"])); column(ms(median["driver-j1"])); column(ms(median["decode"]))
      if (with_old != "") { column(ms(median["old"])); column(ms(median["old-j1"])) }
      column(ms(median["floor"])); column(ms(median["rg"])); column(ms(median["rg-j1"]))
      column(ms(median["grep"]))
      if (with_old != "") { ratio("driver", "old"); ratio("driver-j1", "old-j1") }
      ratio("driver", "floor"); ratio("driver-j1", "floor"); ratio("driver", "rg")
      ratio("driver", "rg-j1"); ratio("driver", "grep"); ratio("decode", "driver")
      printf "\n"
    }' "$csv"
  rm -f "$csv"
done

# The median of the maximum resident set over the runs, in KiB.
peak_memory() {  # command...
  local report i
  report=$(mktemp)
  for ((i = 0; i < runs; i++)); do
    [ -z "$cold" ] || { sync; echo 3 >/proc/sys/vm/drop_caches; }
    /usr/bin/time -f %M -o "$report" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    cat "$report"
  done | sort -n | awk '{ value[NR] = $1 } END { print (value[int((NR + 1) / 2)] + value[int(NR / 2) + 1]) / 2 }'
  rm -f "$report"
}

echo
echo "Peak memory (maximum resident set, median of $runs runs; ratios as above):"
header=(corpus driver-j1 driver drv/j1 decode dec/drv)
[ -z "$baseline" ] || header+=(old-j1 old j1/old-j1 drv/old)
printf '%-20s' "${header[0]}"
printf ' %10s' "${header[@]:1}"
echo
for corpus in $(flat_corpora); do
  kib=()
  for driver in "${drivers[@]}"; do
    one=$(peak_memory "$driver" -j1 "$corpus")
    default=$(peak_memory "$driver" "$corpus")
    kib+=("$one" "$default")
  done
  decode=$(peak_memory "$cli" --decode "$corpus")
  awk -v name="$(basename "$corpus")" -v values="${kib[*]}" -v decode="$decode" '
    function mib(k) { return sprintf("%.1fMiB", k / 1024) }
    BEGIN {
      n = split(values, k, " ")
      printf "%-20s %10s %10s %10.2f", name, mib(k[1]), mib(k[2]), k[2] / k[1]
      printf " %10s %10.2f", mib(decode), decode / k[2]
      if (n == 4) {
        printf " %10s %10s %10.2f %10.2f", mib(k[3]), mib(k[4]), k[1] / k[3], k[2] / k[4]
      }
      printf "\n"
    }'
done

echo
echo "Trees (-r; median of $runs runs; rg is unordered with all its threads, rg-sorted its"
echo "ordered mode --sort path; ratios are the driver / the second named):"
header=(tree driver driver-j1 decode check)
[ -z "$baseline" ] || header+=(old)
header+=(rg rg-sorted drv/rg drv/rg-sorted j1/rg-sorted chk/dec)
[ -z "$baseline" ] || header+=(drv/old)
header+=(peak-memory)
printf '%-20s' "${header[0]}"
printf ' %10s' "${header[@]:1}"
echo
for corpus in "$corpora"/tree-*/; do
  corpus=${corpus%/}
  name=$(basename "$corpus")
  rg_tree="rg -uu -i -m1 -o '<title>.*' --iglob '*.htm*'"
  # A check that finds something exits with 1: both it and the run it is compared with go
  # through the same shell, which takes that as success.
  findings_ok() { echo "sh -c '$* >/dev/null; test \$? -le 1'"; }
  commands=(-n driver "$cli -r $corpus" -n driver-j1 "$cli -r -j1 $corpus")
  commands+=(-n decode "$(findings_ok "$cli" -r --decode "$corpus")")
  commands+=(-n check "$(findings_ok "$cli" --check -r "$corpus")")
  [ -z "$baseline" ] || commands+=(-n old "$baseline -r $corpus")
  commands+=(-n rg "$rg_tree $corpus" -n rg-sorted "$rg_tree --sort path $corpus")
  csv=$(mktemp)
  time_commands "$name" "$csv" "${commands[@]}" || continue
  kib=$(peak_memory "$cli" -r "$corpus")
  awk -F, -v name="$name" -v with_old="$baseline" -v kib="$kib" '
    '"$awk_medians"'
    END {
      printf "%-20s", name
      column(ms(median["driver"])); column(ms(median["driver-j1"]))
      column(ms(median["decode"])); column(ms(median["check"]))
      if (with_old != "") { column(ms(median["old"])) }
      column(ms(median["rg"])); column(ms(median["rg-sorted"]))
      ratio("driver", "rg"); ratio("driver", "rg-sorted"); ratio("driver-j1", "rg-sorted")
      ratio("check", "decode")
      if (with_old != "") { ratio("driver", "old") }
      column(sprintf("%.1fMiB", kib / 1024))
      printf "\n"
    }' "$csv"
  rm -f "$csv"
done

# Web archives: the Python documentation served on 127.0.0.1 and crawled by wget into one
# .warc.gz (a gzip member a record), and eight copies of it under other names.
if [ ! -d "$corpora/warc-crawls" ]; then
  rm -rf "$corpora/.warc-crawls"
  mkdir -p "$corpora/.warc-crawls"
  tests/archives/make_archives.py --source /usr/share/doc/python3.11/html \
    --out "$corpora/.warc-crawls/python" >/dev/null
  rm -f "$corpora/.warc-crawls/python.warc"
  for i in 1 2 3 4 5 6 7 8; do
    cp "$corpora/.warc-crawls/python.warc.gz" "$corpora/.warc-crawls/copy-$i.warc.gz"
  done
  mv "$corpora/.warc-crawls" "$corpora/warc-crawls"
fi

echo
echo "Archives (median of $runs runs; ratios are the first named / the second):"
header=(archives driver decode gzip-dc drv/gzip dec/gzip peak-memory)
printf '%-20s' "${header[0]}"
printf ' %10s' "${header[@]:1}"
echo
crawls=$corpora/warc-crawls
eight=$(printf "$crawls/copy-%s.warc.gz " 1 2 3 4 5 6 7 8)
for row in one eight; do
  if [ "$row" = one ]; then
    files=$crawls/python.warc.gz
    gzip_all="gzip -dc $files"
  else
    files=$eight
    gzip_all="sh -c 'for f in $eight; do gzip -dc \$f; done'"
  fi
  csv=$(mktemp)
  time_commands "$row" "$csv" -n driver "$cli -q $files" -n decode "$cli -q --decode $files" \
    -n gzip "$gzip_all" || continue
  # shellcheck disable=SC2086 # the archives' paths, one word each
  kib=$(peak_memory "$cli" --decode $files)
  awk -F, -v name="$row" -v kib="$kib" '
    '"$awk_medians"'
    END {
      printf "%-20s", name
      column(ms(median["driver"])); column(ms(median["decode"])); column(ms(median["gzip"]))
      ratio("driver", "gzip"); ratio("decode", "gzip")
      column(sprintf("%.1fMiB", kib / 1024))
      printf "\n"
    }' "$csv"
  rm -f "$csv"
done
