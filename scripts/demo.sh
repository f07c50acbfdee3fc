#!/usr/bin/env bash
# The main job: sets up and builds, then highlights a real file with a real grammar through the
# plug-in library's exports, as the editor would.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh >/dev/null
file="${1:-tests/tools/samples/sample.py}"
build/tools/brindle/brindle list
build/tools/brindle/brindle highlight "$file"
