#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test, then the
# fuzzer and the ThreadSanitizer stress test (scripts/fuzz-and-tsan.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$(nproc)")
bash scripts/fuzz-and-tsan.sh
