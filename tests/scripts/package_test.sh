#!/usr/bin/env bash
# The two Debian packages that `cpack -G DEB` makes, unpacked into throw-away roots:
# htmltitles-cli holds the driver, its manual page, its shell completions and the documents and
# depends on none of the desktop's libraries (on the C library alone in an optimised build);
# htmltitles holds the window, its menu entry, AppStream metadata, icons, manual page and
# documents, and depends on Qt and on htmltitles-cli. Each has its own synopsis, and its
# documents are the user's README, the changelog and the licence.
#
# Usage: package_test.sh CPACK BUILD_DIRECTORY BUILD_TYPE SOURCE_DIRECTORY
set -euo pipefail

cpack=$1
build=$2
build_type=$3
source=$4

. "$(dirname "$0")/script_support.sh"
make_work
trap remove_work EXIT

(cd "$build" && "$cpack" -G DEB -B "$work/out" >"$work/cpack.log") ||
  fail "cpack failed: $(cat "$work/cpack.log")"
packages=("$work"/out/*.deb)
[ ${#packages[@]} -eq 2 ] || fail "not two packages: ${packages[*]}"
cli_package=$(ls "$work"/out/htmltitles-cli_*.deb)
window_package=$(ls "$work"/out/htmltitles_*.deb)
[ "$(dpkg-deb -f "$cli_package" Package)" = htmltitles-cli ] || fail "no package htmltitles-cli"
[ "$(dpkg-deb -f "$window_package" Package)" = htmltitles ] || fail "no package htmltitles"

# The driver needs none of the window's libraries, and built optimised (its C++ runtime linked
# in) the C library and zlib alone; the window needs Qt and the driver.
cli_depends=$(dpkg-deb -f "$cli_package" Depends)
[[ $cli_depends == *libc6* ]] || fail "htmltitles-cli's Depends names no libc6: $cli_depends"
[[ $cli_depends != *qt* && $cli_depends != *xcb* ]] ||
  fail "htmltitles-cli depends on the window's libraries: $cli_depends"
if [ "$build_type" = Release ]; then
  others=$(tr ',' '\n' <<<"$cli_depends" | sed 's/^ *//; s/ .*//' | grep -vxE 'libc6|zlib1g' || true)
  [ -z "$others" ] || fail "the optimised htmltitles-cli depends on more than libc6 and zlib1g: $cli_depends"
fi
window_depends=$(dpkg-deb -f "$window_package" Depends)
version=$(dpkg-deb -f "$window_package" Version)
for dependency in libqt6widgets6 libc6 "htmltitles-cli (= $version)"; do
  [[ $window_depends == *"$dependency"* ]] || fail "htmltitles's Depends names no $dependency: $window_depends"
done

# Each package says in its first line which of the two it is.
cli_synopsis=$(dpkg-deb -f "$cli_package" Description)
cli_synopsis=${cli_synopsis%%$'\n'*}
window_synopsis=$(dpkg-deb -f "$window_package" Description)
window_synopsis=${window_synopsis%%$'\n'*}
[[ $cli_synopsis == *command-line* ]] || fail "htmltitles-cli's synopsis: $cli_synopsis"
[[ $window_synopsis == *window* ]] || fail "htmltitles's synopsis: $window_synopsis"

# Each file in exactly one of the two, nothing outside usr/.
check_files() {  # package files...
  local package=$1 root
  shift
  root=$work/$(basename "$package" .deb)
  dpkg -x "$package" "$root"
  for file in "$@"; do
    [ -s "$root/usr/$file" ] || fail "usr/$file is not in $(basename "$package")"
  done
  unexpected=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
  [ -z "$unexpected" ] || fail "$(basename "$package") puts files outside usr/: $unexpected"
}
check_files "$cli_package" bin/htmltitles-cli share/man/man1/htmltitles-cli.1.gz \
  share/bash-completion/completions/htmltitles-cli share/zsh/vendor-completions/_htmltitles-cli \
  share/fish/vendor_completions.d/htmltitles-cli.fish \
  share/doc/htmltitles-cli/copyright share/doc/htmltitles-cli/README.md \
  share/doc/htmltitles-cli/changelog.gz share/lintian/overrides/htmltitles-cli
check_files "$window_package" bin/htmltitles share/applications/htmltitles.desktop \
  share/metainfo/htmltitles.metainfo.xml share/icons/hicolor/scalable/apps/htmltitles.svg \
  share/icons/hicolor/48x48/apps/htmltitles.png share/man/man1/htmltitles.1.gz \
  share/doc/htmltitles/copyright share/doc/htmltitles/README.md share/doc/htmltitles/changelog.gz \
  share/lintian/overrides/htmltitles
[ ! -e "$work/$(basename "$window_package" .deb)/usr/bin/htmltitles-cli" ] ||
  fail "the driver is in both packages"
usr=$work/$(basename "$cli_package" .deb)/usr

# The documents are the user's README and NEWS.md as the changelog, compressed without a name
# or time (gzip's flags and time, bytes 3 to 7, all zero), so that it is the same every build.
for package in "$cli_package" "$window_package"; do
  name=$(dpkg-deb -f "$package" Package)
  docs=$work/$(basename "$package" .deb)/usr/share/doc/$name
  cmp -s "$docs/README.md" "$source/packaging/user-readme.md" ||
    fail "$name's README.md is not the user's README"
  gzip -dc "$docs/changelog.gz" | cmp -s - "$source/NEWS.md" ||
    fail "$name's changelog.gz is not NEWS.md"
  [ "$(od -An -tx1 -j3 -N5 "$docs/changelog.gz" | tr -d ' \n')" = 0000000000 ] ||
    fail "$name's changelog.gz keeps a name or a time"
  [ ! -e "$docs/NEWS.md" ] || fail "$name holds NEWS.md beside its changelog"
done

# Both programs as Debian hardens its own: relocations resolved at start and read-only
# (BIND_NOW, RELRO), no compilers' notes, and in an optimised build checked buffer functions.
for program in "$usr/bin/htmltitles-cli" "$work/$(basename "$window_package" .deb)/usr/bin/htmltitles"; do
  name=$(basename "$program")
  dynamic=$(readelf -d "$program")
  [[ $dynamic =~ BIND_NOW|FLAGS.*\ NOW ]] || fail "$name is not linked with -z now"
  [[ $(readelf -lW "$program") == *GNU_RELRO* ]] || fail "$name has no RELRO segment"
  [[ $(readelf -SW "$program") != *" .comment "* ]] || fail "$name keeps a .comment section"
  if [ "$build_type" = Release ]; then
    [[ $(readelf -sW --dyn-syms "$program") =~ __[a-z_]+_chk@ ]] ||
      fail "$name calls no checked function"
  fi
done

# The unpacked driver runs.
said=$("$usr/bin/htmltitles-cli" --version)
[ "$said" = "htmltitles-cli $version" ] || fail "the packaged driver says [$said]"
echo "PASS"
