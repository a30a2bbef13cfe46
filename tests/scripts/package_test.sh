#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes: unpacked into a throw-away root, it holds both
# programs, the menu entry, the AppStream metadata, the icons, the manual pages, the driver's
# shell completions and the documents, and it depends on the libraries the programs link.
#
# Usage: package_test.sh CPACK BUILD_DIRECTORY
set -euo pipefail

cpack=$1
build=$2

. "$(dirname "$0")/script_support.sh"
make_work
trap remove_work EXIT

(cd "$build" && "$cpack" -G DEB -B "$work/out" >"$work/cpack.log") ||
  fail "cpack failed: $(cat "$work/cpack.log")"
packages=("$work"/out/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -s "${packages[0]}" ] || fail "not one package: ${packages[*]}"
package=${packages[0]}

[ "$(dpkg-deb -f "$package" Package)" = htmltitles ] || fail "the package is not named htmltitles"
depends=$(dpkg-deb -f "$package" Depends)
for library in libqt6widgets6 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends names no $library: $depends"
done

root=$work/root
dpkg -x "$package" "$root"
usr=$root/usr
for program in htmltitles htmltitles-cli; do
  [ -x "$usr/bin/$program" ] || fail "usr/bin/$program is not in the package"
done
for file in share/applications/htmltitles.desktop share/metainfo/htmltitles.metainfo.xml \
  share/icons/hicolor/scalable/apps/htmltitles.svg share/icons/hicolor/48x48/apps/htmltitles.png \
  share/man/man1/htmltitles.1.gz share/man/man1/htmltitles-cli.1.gz \
  share/bash-completion/completions/htmltitles-cli share/zsh/vendor-completions/_htmltitles-cli \
  share/fish/vendor_completions.d/htmltitles-cli.fish \
  share/doc/htmltitles/LICENSE share/doc/htmltitles/copyright share/doc/htmltitles/README.md; do
  [ -s "$usr/$file" ] || fail "usr/$file is not in the package"
done
unexpected=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$unexpected" ] || fail "the package puts files outside usr/: $unexpected"

# The unpacked driver runs.
version=$("$usr/bin/htmltitles-cli" --version)
[ "$version" = "htmltitles-cli $(dpkg-deb -f "$package" Version)" ] ||
  fail "the packaged driver says [$version]"
echo "PASS"
