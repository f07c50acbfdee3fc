#!/usr/bin/env bash
# Keeps the benchmarks working: builds them and runs each once (bench/run --quick), without the
# 50 MB document; the editor's view types into and opens only its 100 KB documents, once. It
# reports the figures but judges no speed; a shared CI machine cannot.
set -euo pipefail
cd "$(dirname "$0")/.."

bench/run --quick --no-huge
