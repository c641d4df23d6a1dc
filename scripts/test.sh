#!/usr/bin/env bash
# Installs the dependencies, builds everything with the sanitizers and runs every
# test, then builds the fuzz targets with clang and gives each a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
  -DCAD_SANITIZE=ON -DCAD_BENCH=ON -DCAD_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCAD_FUZZ=ON -DFUZZ_SECONDS="${FUZZ_SECONDS:-60}" >/dev/null
cmake --build build/fuzz -j "$jobs"

status=0
fuzz_status=0
(cd build/fuzz && ctest --output-on-failure -j "$jobs" 2>&1 | tee ctest.log; exit "${PIPESTATUS[0]}") || fuzz_status=1
(cd build/test && ctest --output-on-failure -j "$jobs") || status=1
# The fuzz run comes first and its report scrolls away behind the test suite's:
# a failure of it is told again at the end, with what the failing target printed.
if [ "$fuzz_status" -ne 0 ]; then
  status=1
  echo "==== the fuzz tests failed; the end of their report, without the progress lines:"
  grep -v '^#[0-9]' build/fuzz/ctest.log | tail -n 200
fi
exit $status
