#!/usr/bin/env bash
# Sets a Debian machine up for Brindle (scripts/install-deps.sh) and builds the project into
# build/. Safe to run again: it only redoes what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DBRINDLE_WERROR=ON >/dev/null
ninja -C build
