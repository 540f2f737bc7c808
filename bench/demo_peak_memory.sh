#!/usr/bin/env bash
# The demo's peak resident memory: each given build of `orvanth` runs from build/run (the real soundtrack and
# strip) on a virtual display of its own for a while, then is asked to close, in turn, several rounds; prints the
# largest resident set (GNU time's "Maximum resident set size") of each run and the minimum per build. Figures only.
# Usage: bash bench/demo_peak_memory.sh [seconds per run] [rounds] [orvanth ...]   (default: build/run/orvanth)
set -euo pipefail
seconds=${1:-20}
rounds=${2:-3}
shift $(($# < 2 ? $# : 2))
root=$(cd "$(dirname "$0")/.." && pwd)
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$root/build/run/orvanth")
cd "$root/build/run"
declare -A least
for ((round = 1; round <= rounds; round++)); do
  for demo in "${builds[@]}"; do
    report=$(mktemp)
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 1280x720x24 -noreset" \
      /usr/bin/time -v -o "$report" timeout -s TERM "$seconds" "$demo" >/dev/null 2>&1 || true
    kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$report")
    rm -f "$report"
    printf '%s  round %d  peak %d MiB\n' "$demo" "$round" $((kib / 1024))
    if [ -z "${least[$demo]:-}" ] || [ "$kib" -lt "${least[$demo]}" ]; then least[$demo]=$kib; fi
  done
done
for demo in "${builds[@]}"; do printf 'min  %s  %d MiB\n' "$demo" $((least[$demo] / 1024)); done
