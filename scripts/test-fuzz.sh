#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (FUZZ_SECONDS, 60 by
# default; FuzzPattern, whose inputs take microseconds, a quarter of it) from the committed seed
# corpus, with the target's dictionary where it has one. New
# inputs go to a scratch copy of the corpus, so the repository is never written. A crash, a
# leak, a broken invariant or an input that runs longer than 20 s fails the run and leaves the
# input in build-fuzz/crashes/. JOBS (8 by default) bounds the build's parallelism.
#
# Entropic scheduling is off: with the tens of thousands of coverage features the parser
# produces, its bookkeeping took nine tenths of the time and the targets ran ten times slower.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
jobs="${JOBS:-8}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBRINDLE_FUZZ=ON \
    -DBRINDLE_TESTS=OFF -DBRINDLE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz -j"$jobs" FuzzDocument FuzzQuery FuzzExports FuzzPattern

export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/crashes
for name in FuzzDocument FuzzQuery FuzzExports FuzzPattern; do
    budget="$seconds"
    [[ "$name" == FuzzPattern ]] && budget=$(((seconds + 3) / 4))
    target="build-fuzz/tests/fuzz/$name"
    seeds="tests/fuzz/corpus/${name#Fuzz}"
    seeds="${seeds,,}"
    dictionary="tests/fuzz/${name#Fuzz}.dict"
    dictionary="${dictionary,,}"
    scratch="build-fuzz/corpus/$name"
    rm -rf "$scratch" && mkdir -p "$scratch"
    cp -r "$seeds"/. "$scratch"/
    options=()
    [[ -f "$dictionary" ]] && options+=(-dict="$dictionary")
    echo "fuzz: $name for ${budget}s"
    "$target" -max_total_time="$budget" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
        -entropic=0 -artifact_prefix=build-fuzz/crashes/"$name"- -print_final_stats=1 \
        "${options[@]}" "$scratch" 2>&1 | tail -n 12
done
