#!/usr/bin/env bash
# Installs what is missing, builds build/velorin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
velorin_install_missing run
# A build folder made before (by the test command too) is used as it is.
[ -f build/CMakeCache.txt ] ||
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_TESTS=OFF >/dev/null
cmake --build build --target velorin
exec build/velorin
