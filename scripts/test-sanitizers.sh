#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (LeakSanitizer on), in its own build directory: a debug build (assertions on) optimised at
# -O1, which the sanitizers see through as well as -O0 but which runs the regular-expression
# tests about twice as fast.
# JOBS (8 by default) bounds the build's and the suite's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-8}"

cmake -S . -B build-asan -G Ninja -DBRINDLE_WERROR=ON -DBRINDLE_SANITIZE=ON \
    -DBRINDLE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
ninja -C build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
# Tests labelled no-sanitizer run programs that cannot load a sanitized library (SciTE). Those
# labelled slow (a 50 MB document) take minutes here over the code that the rest exercises;
# the plain suite runs them.
ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE "no-sanitizer|slow"
