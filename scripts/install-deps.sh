#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing, and
# the pinned npm packages (node_modules) when package-lock.json is newer than the install.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++ clang pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libboost1.81-dev
    g++-mingw-w64-x86-64 wine64 wine
    scite xvfb x11-apps imagemagick zip
    libclang-rt-14-dev valgrind
)
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
        "${missing[@]}" >/dev/null
fi

# The Tree-sitter runtime sources and the grammar packages, exactly as package-lock.json pins them.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
    npm ci --ignore-scripts --no-audit --no-fund >/dev/null
fi

