# What the archive tests share, sourced after scripts/script_support.sh: the driver must read
# web archives, else the test skips (status 77) as it does before the driver reads them; wget
# and the Python module named must be there; then a work folder to make archives in, removed
# at the end, becomes the current directory.
#
# Usage: start_archive_test DRIVER PYTHON MODULE PACKAGE
start_archive_test() {
  local driver=$1 python=$2 module=$3 package=$4
  if ! "$driver" --help | grep -q WARC; then
    echo "SKIP: the driver does not read web archives yet (its --help does not name WARC)"
    exit 77
  fi
  command -v wget >/dev/null || fail "wget is missing (scripts/install-deps installs it)"
  "$python" -c "import $module" 2>/dev/null ||
    fail "$python has no $module (scripts/install-deps installs $package)"
  make_work
  trap remove_work EXIT
  cd "$work"
}
