#!/usr/bin/env bash
# Installs the dependencies, builds the programs and starts the designer, ordelyn
# (the minimal example program stands in only when the designer was not built).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAD_TESTS=OFF -DCAD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
for program in designer/ordelyn examples/minimal/Columbe; do
  if [ -x "build/release/$program" ]; then exec "build/release/$program" "$@"; fi
done
echo "No program has been built yet." >&2
exit 1
