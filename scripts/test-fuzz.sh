#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (FUZZ_SECONDS, 60 by
# default) from the committed seed corpus. New inputs go to a scratch copy of the corpus, so the
# repository is never written. A crash leaves its input in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBRINDLE_FUZZ=ON \
    -DBRINDLE_TESTS=OFF -DBRINDLE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz FuzzDocument FuzzQuery FuzzExports

mkdir -p build-fuzz/crashes
for target in build-fuzz/tests/fuzz/Fuzz*; do
    [[ -x "$target" && -f "$target" ]] || continue
    name=$(basename "$target")
    seeds="tests/fuzz/corpus/${name#Fuzz}"
    seeds="${seeds,,}"
    scratch="build-fuzz/corpus/$name"
    rm -rf "$scratch" && mkdir -p "$scratch"
    [[ -d "$seeds" ]] && cp -r "$seeds"/. "$scratch"/
    echo "fuzz: $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
        -artifact_prefix=build-fuzz/crashes/"$name"- -print_final_stats=1 "$scratch" 2>&1 |
        tail -n 12
done
