#!/usr/bin/env bash
# Whole-program comparison: the driver against the floor of a sequential reader and the
# tools people use instead (ripgrep with its default threads and with one, grep), on each
# corpus, with hyperfine. Prints one table of medians and ratios.
#
#   bench/compare.sh [--cold] CORPUS_FOLDER [RUNS]
#
# --cold drops the page cache before every run (as root only), so each command reads from
# the disk, as a first run over a folder does.
#
# The corpora are made (once) inside CORPUS_FOLDER: 10,000 pages of 8 KB, 200 of 1 MB,
# 100,000 of 2 KB, and, where Debian's documentation packages are installed, each
# package's HTML files flattened into one folder.
set -euo pipefail
cd "$(dirname "$0")/.."

prepare=()
if [ "${1:-}" = --cold ]; then
  shift
  [ "$(id -u)" -eq 0 ] || { echo "--cold needs root to drop the page cache" >&2; exit 1; }
  prepare=(--prepare 'sync; echo 3 > /proc/sys/vm/drop_caches')
fi
corpora=${1:?usage: bench/compare.sh [--cold] CORPUS_FOLDER [RUNS]}
runs=${2:-10}
mkdir -p "$corpora"
corpora=$(cd "$corpora" && pwd)

for tool in hyperfine rg grep; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install hyperfine ripgrep)" >&2; exit 1; }
done

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target htmltitles-cli read_floor make_corpus >/dev/null
bin=build/bench

make_corpus() {  # name count size [untitled]
  [ -d "$corpora/$1" ] || "$bin/bench/make_corpus" "$corpora/$1" "$2" "$3" ${4:+"$4"}
}
make_corpus 10000x8k 10000 8192
make_corpus 200x1m-6-untitled 200 1048576 6
make_corpus 100000x2k 100000 2048

flatten() {  # name source-folder
  local target="$corpora/$1"
  [ -d "$2" ] || return 0
  [ -d "$target" ] && return 0
  mkdir -p "$target"
  find -L "$2" -type f -iname '*.htm*' -print0 |
    while IFS= read -r -d '' file; do
      cp "$file" "$target/$(echo "${file#"$2"/}" | tr '/' '_')"
    done
}
flatten python3.11-doc /usr/share/doc/python3.11/html
flatten libboost1.81-doc /usr/share/doc/libboost1.81-doc
flatten apache2-doc /usr/share/doc/apache2-doc/manual

printf '%-18s %10s %10s %10s %10s %10s %10s %9s %9s %9s %9s %9s\n' corpus driver driver-j1 \
  floor rg rg-j1 grep drv/floor j1/floor drv/rg drv/rg-j1 drv/grep
for corpus in "$corpora"/*/; do
  corpus=${corpus%/}
  name=$(basename "$corpus")
  csv=$(mktemp)
  # Each command reads the same files: the entries whose names hold ".htm" in any case.
  hyperfine -N --warmup 2 --runs "$runs" --export-csv "$csv" "${prepare[@]}" \
    -n driver "$bin/cli/htmltitles-cli $corpus" \
    -n driver-j1 "$bin/cli/htmltitles-cli -j1 $corpus" \
    -n floor "$bin/bench/read_floor $corpus" \
    -n rg "rg -m1 -i --max-depth 1 --no-ignore --hidden --iglob '*.htm*' '<title>' $corpus" \
    -n rg-j1 "rg -j1 -m1 -i --max-depth 1 --no-ignore --hidden --iglob '*.htm*' '<title>' $corpus" \
    -n grep "sh -c 'find $corpus -maxdepth 1 -iname \"*.htm*\" -type f -print0 | xargs -0 grep -m1 -i \"<title>\" >/dev/null'" \
    >/dev/null 2>&1 || true
  awk -F, -v name="$name" '
    NR > 1 { median[$1] = $4 }
    END {
      printf "%-18s %9.1fms %9.1fms %9.1fms %9.1fms %9.1fms %9.1fms %9.2f %9.2f %9.2f %9.2f %9.2f\n",
        name, median["driver"] * 1000, median["driver-j1"] * 1000, median["floor"] * 1000,
        median["rg"] * 1000, median["rg-j1"] * 1000, median["grep"] * 1000,
        median["driver"] / median["floor"], median["driver-j1"] / median["floor"],
        median["driver"] / median["rg"], median["driver"] / median["rg-j1"],
        median["driver"] / median["grep"]
    }' "$csv"
  rm -f "$csv"
done
