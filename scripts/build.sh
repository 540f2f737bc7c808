#!/usr/bin/env bash
# Configures and builds into build/ (the demo, its data files and the tools land in build/run). Arguments go to
# the build, e.g. `--target orvanth` for the demo and its data files alone. ORVANTH_BUILD_TESTS=OFF and
# ORVANTH_BUILD_BENCH=OFF leave out the suites and the benchmarks (and the libraries they need); each run states
# both, so a folder configured for playing is configured again for testing.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANTH_BUILD_TESTS="${ORVANTH_BUILD_TESTS:-ON}" -DORVANTH_BUILD_BENCH="${ORVANTH_BUILD_BENCH:-ON}" >/dev/null
cmake --build build -j "$(nproc)" "$@"
