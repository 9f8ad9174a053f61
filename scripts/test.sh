#!/usr/bin/env bash
# Builds VANTO with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test; then builds every fuzz target with clang (libFuzzer, the same
# sanitizers) and runs each once over its kept inputs.  Installs the Debian
# packages it needs first.  Arguments go to the first ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=${VANTO_JOBS:-$(nproc)}
build=${VANTO_TEST_BUILD:-build/asan}
fuzz_build=${VANTO_FUZZ_BUILD:-build/fuzz}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTO_SANITIZE=ON -DVANTO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
# The fuzz build needs only the libraries under the targets: no tests, no
# benchmarks, no programs.
CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTO_FUZZ=ON \
  -DVANTO_SANITIZE=ON -DVANTO_TESTS=OFF -DVANTO_BENCH=OFF >/dev/null
cmake --build "$fuzz_build" -j"$jobs" --target vanto_fuzz_targets
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
ctest --test-dir "$fuzz_build" --output-on-failure -j"$jobs"
