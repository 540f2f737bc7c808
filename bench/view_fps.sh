#!/usr/bin/env bash
# Frames per second of orvanth-view at each render scale and three script times, on a virtual display of its own,
# from the viewer's measuring mode: after its warm-up it draws FRAMES frames at the time and prints one JSON line.
# Figures only. Usage: bash bench/view_fps.sh [WxH] [FRAMES per reading, default 4]
set -euo pipefail
size=${1:-1280x720}
frames=${2:-4}
if [ -z "${VIEW_FPS_DISPLAY_UP:-}" ]; then
  exec env VIEW_FPS_DISPLAY_UP=1 xvfb-run -a -s "-screen 0 ${size}x24 -noreset" bash "$0" "$size" "$frames"
fi
command -v jq >/dev/null || { echo "view_fps.sh: jq is needed to read the figures (sudo apt-get install jq)" >&2; exit 2; }
cd "$(dirname "$0")/../build/run"
printf '%-5s %-6s %-20s %s\n' time scale "render size" fps
for t in 30 150 240; do
  for scale in 1 2 4 8; do
    figures=$(SDL_AUDIODRIVER=dummy ./orvanth-view --size "$size" --scale "$scale" --at "$t" --measure "$frames")
    IFS=$'\t' read -r render fps < <(jq -r '[
        "\(.render.width)x\(.render.height) (1/\(.divisor)\(if .capped then ", capped" else "" end))",
        (.fps * 1000 | round / 1000)
      ] | @tsv' <<<"$figures")
    printf '%-5s %-6s %-20s %s\n' "$t" "$scale" "$render" "$fps"
  done
done
