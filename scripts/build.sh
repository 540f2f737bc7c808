#!/usr/bin/env bash
# Configures and builds into build/ (the demo, its data files and the tools land in build/run). Arguments go to
# the build, e.g. `--target orvanth` for the demo and its data files alone. A first argument `--no-tests` leaves
# out the suites and the benchmarks (and the libraries they need: GoogleTest, Benchmark); every run states the
# choice, so a folder configured for playing is configured again for testing.
set -euo pipefail
cd "$(dirname "$0")/.."
with_tests=ON
if [ "${1:-}" = --no-tests ]; then
  with_tests=OFF
  shift
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANTH_BUILD_TESTS="$with_tests" -DORVANTH_BUILD_BENCH="$with_tests" >/dev/null
cmake --build build -j "$(nproc)" "$@"
