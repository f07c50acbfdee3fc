#!/usr/bin/env bash
# The catalogue used from two threads at once, built with ThreadSanitizer in build-tsan/: only
# that test and the grammars it loads are built (a minute or so on two cores), and any data
# race it reports fails the run.
# JOBS (8 by default) bounds the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-8}"

cmake -S . -B build-tsan -G Ninja -DBRINDLE_WERROR=ON -DBRINDLE_TSAN=ON \
    -DBRINDLE_BENCHMARKS=OFF >/dev/null
ninja -C build-tsan -j"$jobs" brindle_thread_tests
# halt_on_error: the first race ends the program with a failure.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure -R '^catalog\.TwoThreadsUnderThreadSanitizer$'
