# shellcheck shell=bash
# Sourced by the scripts that build and test: sets jobs, how many compilers, tests or fuzzers
# run at once, from JOBS, by default as many as there are processors.
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a number from 1 up, not '$jobs'" >&2
  exit 64
fi
