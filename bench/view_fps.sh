#!/usr/bin/env bash
# Frames per second of orvanth-view at each render scale and three script times, read from its window title, on
# a virtual display of its own, once it has drawn four frames after its first (which includes the GL's warm-up).
# Figures only. Usage: bash bench/view_fps.sh [WxH] [longest wait per reading, seconds]
set -euo pipefail
size=${1:-1280x720}
seconds=${2:-120}
if [ -z "${VIEW_FPS_DISPLAY_UP:-}" ]; then
  exec env VIEW_FPS_DISPLAY_UP=1 xvfb-run -a -s "-screen 0 ${size}x24 -noreset" bash "$0" "$size" "$seconds"
fi
cd "$(dirname "$0")/../build/run"
printf 'time  scale  render size  fps\n'
for t in 30 150 240; do
  for scale in 1 2 4 8; do
    SDL_AUDIODRIVER=dummy ./orvanth-view --size "$size" --scale "$scale" --at "$t" >/dev/null &
    pid=$!
    frames=0
    last=""
    deadline=$((SECONDS + seconds))
    while [ "$frames" -lt 5 ] && [ "$SECONDS" -lt "$deadline" ]; do
      title=$(xdotool search --name '^orvanth-view' getwindowname 2>/dev/null | head -1 || true)
      if [ "$title" != "$last" ] && [[ "$title" == *fps* ]]; then frames=$((frames + 1)); last=$title; fi
      sleep 0.05
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    read -r render fps < <(sed -E 's/.*  ([0-9]+x[0-9]+) \(1\/[0-9]+(, capped)?\)  ([0-9.]+) fps.*/\1 \3/' <<<"$title")
    printf '%-5s %-6s %-12s %s\n' "$t" "$scale" "$render" "$fps"
  done
done
