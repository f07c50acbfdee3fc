#!/usr/bin/env bash
# Runs every test: sets the machine up and builds (scripts/setup.sh), runs the Linux test suite,
# then each further suite that the repository carries: the Windows build under wine, the real
# Notepad++ under wine, the sanitizer build, the fuzzers, and a smoke run of the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

echo "== Linux test suite"
ctest --test-dir build --output-on-failure -j"$(nproc)"

for suite in scripts/test-*.sh; do
    [[ -x "$suite" ]] || continue
    echo "== $(basename "$suite" .sh)"
    "$suite"
done
echo "== all tests passed"
