#!/usr/bin/env bash
# Configures and builds into build/ (the demo, its data files and the tools land in build/run). Arguments go to
# the build, e.g. `--target orvanth` for the demo and its data files alone.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" "$@"
