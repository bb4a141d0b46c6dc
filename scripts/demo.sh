#!/usr/bin/env bash
# Builds the suite and runs its main job on the bundled sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc 2>/dev/null || echo 4)"
echo "The main job (quorin on the bundled sample surfaces) is not built yet."
