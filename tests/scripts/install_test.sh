#!/usr/bin/env bash
# What `cmake --install` puts where desktops look for it: both programs, the menu entry and
# the icon in every size of the hicolor theme, the entry naming the window class that the
# program's windows carry; the AppStream metadata naming the entry, the manual pages, the
# driver's completions where bash, zsh and fish look for them, and the documents. Needs
# desktop-file-utils and appstream.
#
# Usage: install_test.sh CMAKE BUILD_DIRECTORY
set -euo pipefail

cmake=$1
build=$2

. "$(dirname "$0")/script_support.sh"
make_work
trap remove_work EXIT
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for program in htmltitles htmltitles-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done

icons=$prefix/share/icons/hicolor
[ -s "$icons/scalable/apps/htmltitles.svg" ] || fail "the SVG icon is not installed"
for size in 16 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/htmltitles.png
  [ -s "$png" ] || fail "the $size pixel icon is not installed"
  # The PNG header's width and height, big-endian at bytes 16 to 23.
  header=$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')
  expected=$(printf '%08x%08x' "$size" "$size")
  [[ $header == "$expected" ]] || fail "$png is not $size x $size pixels: $header"
done

entry=$prefix/share/applications/htmltitles.desktop
[ -s "$entry" ] || fail "the desktop entry is not installed"
declare -A expected_keys=(
  [Type]=Application
  [Name]=htmltitles
  [Exec]=htmltitles
  [Icon]=htmltitles
  [Categories]="Utility;"
  # The class part of WM_CLASS that the program's windows carry: the application title.
  [StartupWMClass]=htmltitles
)
for key in "${!expected_keys[@]}"; do
  line=$(grep -m1 "^$key=" "$entry" || true)
  [[ $line == "$key=${expected_keys[$key]}" ]] ||
    fail "desktop entry: expected $key=${expected_keys[$key]}, got [$line]"
done
[[ $(grep -m1 '^Keywords=' "$entry") == Keywords=?*\; ]] || fail "desktop entry: no Keywords"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"

# The component's id is the entry's, which is not a reverse domain name: the validator's one
# remark about that is a warning, which would fail the validation.
metainfo=$prefix/share/metainfo/htmltitles.metainfo.xml
[ -s "$metainfo" ] || fail "the AppStream metadata is not installed"
grep -q '<launchable type="desktop-id">htmltitles.desktop</launchable>' "$metainfo" ||
  fail "the AppStream metadata does not name the desktop entry"
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
  fail "appstreamcli rejects the AppStream metadata"

for file in share/man/man1/htmltitles.1.gz share/man/man1/htmltitles-cli.1.gz \
  share/doc/htmltitles/README.md share/doc/htmltitles/copyright \
  share/doc/htmltitles/changelog.gz share/doc/htmltitles-cli/README.md \
  share/doc/htmltitles-cli/copyright share/doc/htmltitles-cli/changelog.gz; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
# The installed manual pages are the built ones, compressed.
for page in htmltitles.1 htmltitles-cli.1; do
  gzip -dc "$prefix/share/man/man1/$page.gz" | cmp -s - "$build/man/$page" ||
    fail "share/man/man1/$page.gz is not the built page"
done
# The installed completions are the built ones.
declare -A completions=(
  [share/bash-completion/completions/htmltitles-cli]=htmltitles-cli.bash
  [share/zsh/vendor-completions/_htmltitles-cli]=_htmltitles-cli
  [share/fish/vendor_completions.d/htmltitles-cli.fish]=htmltitles-cli.fish
)
for file in "${!completions[@]}"; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
  cmp -s "$prefix/$file" "$build/cli/${completions[$file]}" || fail "$file is not the built script"
done
echo "PASS"
