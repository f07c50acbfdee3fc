#!/usr/bin/env bash
# The Windows suite: cross-compiles Brindle.dll, the grammar pack, the fixtures and the plug-in
# host with mingw-w64 into build-windows/, checks the DLLs' export and import tables and version
# resource, and runs the host under wine against the Linux build's host on the same samples.
#   scripts/test-windows.sh [linux build folder, default build]
# Needs the Linux build (scripts/setup.sh) and the packages of scripts/install-deps.sh
# (g++-mingw-w64-x86-64, wine64, wine).
set -euo pipefail
cd "$(dirname "$0")/.."

linux_build="$(realpath "${1:-build}")"
if [[ ! -x "$linux_build/tests/windows/brindle_plugin_host" ]]; then
    echo "test-windows: no Linux build in $linux_build (run scripts/setup.sh first)" >&2
    exit 1
fi

cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
    -DBRINDLE_WERROR=ON -DBRINDLE_LINUX_BUILD_DIR="$linux_build" >/dev/null
ninja -C build-windows
ctest --test-dir build-windows --output-on-failure
