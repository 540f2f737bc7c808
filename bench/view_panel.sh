#!/usr/bin/env bash
# What the track panel costs orvanth-view a frame: the viewer's measuring mode at one size and time with the panel
# hidden and shown, the two interleaved ROUNDS times, each reading FRAMES frames; prints every reading's
# milliseconds a frame (and of them the panel's own drawing, finished by the GL) and the minimum of each. Figures
# only.
# Usage: bash bench/view_panel.sh [WxH, default 320x180] [ROUNDS, default 5] [FRAMES, default 60] [AT, default 150]
set -euo pipefail
size=${1:-320x180}
rounds=${2:-5}
frames=${3:-60}
at=${4:-150}
if [ -z "${VIEW_PANEL_DISPLAY_UP:-}" ]; then
  exec env VIEW_PANEL_DISPLAY_UP=1 xvfb-run -a -s "-screen 0 ${size}x24 -noreset" bash "$0" "$size" "$rounds" "$frames" "$at"
fi
command -v jq >/dev/null || { echo "view_panel.sh: jq is needed to read the figures (sudo apt-get install jq)" >&2; exit 2; }
cd "$(dirname "$0")/../build/run"
script=$(cd ../.. && pwd)/animation/script.keys
hidden=()
shown=()
panel_own=()
for ((round = 1; round <= rounds; round++)); do
  for panel in hidden shown; do
    flag=()
    [ "$panel" = shown ] && flag=(--panel)
    figures=$(SDL_AUDIODRIVER=dummy ./orvanth-view --size "$size" --at "$at" --measure "$frames" --script "$script" \
      "${flag[@]}")
    ms=$(jq -r '.seconds / .frames * 1000 * 1000 | round / 1000' <<<"$figures")
    own=$(jq -r '.panel_seconds / .frames * 1000 * 1000 | round / 1000' <<<"$figures")
    echo "round $round  panel $panel  $ms ms a frame, of which the panel's drawing $own ms"
    [ "$panel" = shown ] && panel_own+=("$own")
    if [ "$panel" = shown ]; then shown+=("$ms"); else hidden+=("$ms"); fi
  done
done
min() { printf '%s\n' "$@" | sort -g | head -n 1; }
echo "minimum: panel hidden $(min "${hidden[@]}") ms, shown $(min "${shown[@]}") ms a frame at $size;" \
  "the panel's own drawing $(min "${panel_own[@]}") ms"
