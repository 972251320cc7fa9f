#!/usr/bin/env bash
# Installs what is missing, builds build/velorin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
velorin_install_missing run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_TESTS=OFF >/dev/null
cmake --build build --target velorin
exec build/velorin
