#!/usr/bin/env bash
# Builds the suite and runs every test: first a release build with warnings on,
# then a build under the address and undefined-behaviour sanitizers.
#   scripts/test.sh            both builds
#   scripts/test.sh release    release build only
#   scripts/test.sh sanitize   sanitizer build only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

mode=${1:-all}
jobs=$(nproc 2>/dev/null || echo 4)

run() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

case "$mode" in
  release|all) run build-release -DCMAKE_BUILD_TYPE=Release ;;
esac
case "$mode" in
  sanitize|all)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESKEL_SANITIZE=ON -DTESKEL_BENCH=OFF ;;
esac
case "$mode" in
  release|sanitize|all) ;;
  *) echo "usage: scripts/test.sh [release|sanitize|all]" >&2; exit 2 ;;
esac
