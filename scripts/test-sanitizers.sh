#!/usr/bin/env bash
# The checked run:
#  1. the unit and GL suites built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), run under a
#     virtual display; any report in our code fails them (Mesa's and SDL's own leaks are suppressed, see
#     tests/sanitizers/lsan.supp);
#  2. the libFuzzer targets (build-fuzz/, clang), each run for a short while from the seed corpus the build makes.
# FUZZ_SECONDS sets each fuzzer's run (default 20 s); arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}
bash scripts/install-deps.sh test fuzz

# ASan and UBSan errors abort the test that meets them. Leaks do not end a test: Mesa's driver leaves a few
# objects unfreed at exit whose frames cannot be named in a suppression (its JIT-loaded code has no symbols and
# is reported under the test's own name). So every leak report is collected, and any whose stack reaches a
# source file of ours fails the run below; the others are counted.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:exitcode=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== sanitized unit and GL suites (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTH_SANITIZE=ON -DORVANTH_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target orvanth_unit_tests orvanth_gl_tests
log=build-asan/sanitized-tests.log
status=0
source build-asan/run/demo-facts.sh  # the virtual screen
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 $virtual_screen -noreset" \
  ctest --test-dir build-asan -L '^(unit|gl)$' -V -j 2 "$@" >"$log" 2>&1 || status=$?
grep -E '^[0-9]+% tests passed|^The following tests FAILED|Failed|\*\*\*' "$log" | grep -v '^[0-9]*: ' || true
if [ "$status" -ne 0 ]; then
  echo "the sanitized suites failed; the whole output is in $log" >&2
  exit 1
fi
ours=$(awk -v root="$root/" '
  /leak of [0-9]+ byte/ { block = $0; inLeak = 1; next }
  inLeak && /^[0-9]+: *$|^[0-9]+: *SUMMARY|^ *$/ { if (block ~ mine) { print block; n++ } inLeak = 0; next }
  inLeak { block = block "\n" $0 }
  BEGIN { mine = root "(render|animation|host|platform|audio|shaders|tools|tests|assets)/[^ :]+:[0-9]+" }
  END { exit n > 0 }' "$log") || { echo "$ours"; echo "leaks in our code (see $log)" >&2; exit 1; }
echo "leak reports outside our code (Mesa's driver): $(grep -c 'leak of [0-9]* byte' "$log" || true)"

echo "== fuzz targets (build-fuzz/), ${fuzz_seconds} s each"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVANTH_FUZZ=ON -DORVANTH_BUILD_TESTS=OFF -DORVANTH_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_strip_decode fuzz_wave_open fuzz_mci_command \
  fuzz_script_read
fuzz=build-fuzz/tests/fuzz
for target in strip_decode wave_open mci_command script_read; do
  corpus=$fuzz/corpus/$target
  mkdir -p "$corpus"
  seeds=$fuzz/seeds/${target%%_*}
  echo "-- fuzz_$target"
  # A finding (crash, leak, timeout, memory past the limit) ends the run with a non-zero status and leaves the
  # input in build-fuzz/ as crash-*, leak-*, timeout-* or oom-*.
  log=$fuzz/$target.log
  status=0
  "$fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$fuzz/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$log"
    echo "fuzz_$target found something (status $status); the input is in $fuzz/" >&2
    exit 1
  fi
done
echo "== no sanitizer or fuzzer reports"
