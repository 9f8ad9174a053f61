#!/usr/bin/env bash
# Builds VANTO with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test.  Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build=${VANTO_TEST_BUILD:-build/asan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTO_SANITIZE=ON -DVANTO_BENCH=OFF >/dev/null
cmake --build "$build" -j"${VANTO_JOBS:-$(nproc)}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"${VANTO_JOBS:-$(nproc)}" "$@"
