#!/usr/bin/env bash
# The Windows build's tests: builds build-windows/orvanth-windows.zip (scripts/build-windows.sh) and runs the
# cases every build of the demo passes (tests/launched) with what the zip holds, under Wine, from the native test
# tree: `ctest -L windows`. Each case starts its own virtual display, Wine prefix and silent sound server in private
# folders; a failed case prints the demo's run with Wine's trace of its threads, faults and exit.
# Arguments go to ctest, for example `--repeat until-fail:20 -R WithoutTheStrip`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows test
start=$SECONDS
bash scripts/build-windows.sh
echo "test-windows: the Windows build took $((SECONDS - start)) s"
# The native test tree, told where the Windows package is, builds the Windows suite.
cmake -S . -B build -DORVANTH_WINDOWS_PACKAGE="$PWD/build-windows/orvanth-windows.zip" >/dev/null
bash scripts/build.sh --target orvanth_windows_tests
start=$SECONDS
status=0
ctest --test-dir build -L windows --output-on-failure -j 3 "$@" || status=$?
echo "test-windows: the cases under Wine took $((SECONDS - start)) s"
exit "$status"
