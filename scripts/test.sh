#!/usr/bin/env bash
# From a fresh machine: installs the dependencies, builds and runs every test. GL tests need an X display,
# so the suite runs inside a virtual one. -noreset: by default Xvfb resets whenever its last client leaves, and a
# test connecting during the reset would find no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh
export SDL_AUDIODRIVER=dummy
source build/run/demo-facts.sh  # the virtual screen
xvfb-run -a -s "-screen 0 $virtual_screen -noreset" ctest --test-dir build --output-on-failure -j 2 "$@"
