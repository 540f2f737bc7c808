#!/usr/bin/env bash
# Builds and plays the demo: installs what it needs, builds, and runs build/run/orvanth from build/run, where its
# data files are. With no display it runs the demo inside a virtual one (Xvfb) and saves a screenshot every few
# seconds, so that a machine without a screen still shows what the demo draws.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --target orvanth
cd build/run

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./orvanth
fi

SHOT_EVERY=5
shots="$(cd .. && pwd)/screenshots/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$shots"
echo "play: no display (DISPLAY is not set), so the demo runs inside a virtual display (Xvfb, 1280 x 720)."
echo "play: a screenshot every ${SHOT_EVERY} s goes to ${shots}"
echo "play: the demo ends with its soundtrack; Ctrl+C stops it sooner."

# Xvfb writes its display number to the pipe once it accepts clients.
ready="$(mktemp -u)"
mkfifo "$ready"
# Its own session keeps a Ctrl+C at the terminal from reaching it: the demo must end first, with its display.
setsid Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$ready" 2>/dev/null &
xvfb_pid=$!
read -r display_number <"$ready" || true
rm -f "$ready"
if [ -z "${display_number:-}" ]; then
  echo "play: the virtual display (Xvfb) did not start" >&2
  exit 1
fi
export DISPLAY=":${display_number}"
# Nobody is there to hear the music: SDL's silent audio device still plays it in real time, so the demo ends when
# the soundtrack does, as it would on a screen.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

./orvanth &
demo_pid=$!
stop() { kill -TERM "$demo_pid" 2>/dev/null || true; }
trap stop INT TERM

SECONDS=0  # names the screenshots by the time since the demo started
while kill -0 "$demo_pid" 2>/dev/null; do
  sleep "$SHOT_EVERY" &
  wait $! || true  # waiting on a background sleep lets Ctrl+C through at once
  kill -0 "$demo_pid" 2>/dev/null || break
  import -display "$DISPLAY" -window root "${shots}/$(printf '%04d' "$SECONDS")s.png" 2>/dev/null || true
done
status=0
wait "$demo_pid" || status=$?
kill "$xvfb_pid" 2>/dev/null || true
echo "play: the demo ended with status ${status}; screenshots are in ${shots}"
exit "$status"
