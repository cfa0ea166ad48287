#!/usr/bin/env bash
# Builds everything with g++ (warnings as errors) and runs every test; then checks that
# clang++ builds it cleanly too.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DTAV_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTAV_WERROR=ON -DTAV_TESTS=OFF >/dev/null
cmake --build build-clang -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
