#!/usr/bin/env bash
# Builds and plays the demo: installs what it needs, builds, and runs build/run/orvanth from build/run, where its
# data files are. With no display it runs the demo inside a virtual one (Xvfb) and saves a screenshot every few
# seconds, so that a machine without a screen still shows what the demo draws. It installs and builds only what
# the demo needs (no test or benchmark libraries), and whatever way it ends, it stops every process it started.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
bash scripts/build.sh --no-tests --target orvanth
cd build/run
source ./demo-facts.sh  # the virtual screen, if one is needed

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./orvanth
fi

SHOT_EVERY=${PLAY_SHOT_SECONDS:-5}  # seconds between screenshots
shots="$(cd .. && pwd)/screenshots/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$shots"
echo "play: no display (DISPLAY is not set), so the demo runs inside a virtual display (Xvfb, ${virtual_screen%x*})."
echo "play: a screenshot every ${SHOT_EVERY} s goes to ${shots}"
echo "play: the demo ends with its soundtrack; Ctrl+C stops it sooner."

# Every process started from here on is stopped on the way out, whatever the way: the end of the demo, Ctrl+C,
# a TERM, or a failed step.
xvfb_pid="" demo_pid="" sleep_pid="" ready=""
cleanup() {
  local pid
  for pid in "$sleep_pid" "$demo_pid" "$xvfb_pid"; do
    if [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  done
  if [ -n "$ready" ]; then rm -f "$ready"; fi
  rm -f "$shots"/.shot-*.png
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes its display number to the pipe once it accepts clients.
ready="$(mktemp -u)"
mkfifo "$ready"
# Its own session keeps a Ctrl+C at the terminal from reaching it: the demo must end first, with its display.
setsid Xvfb -displayfd 3 -screen 0 "$virtual_screen" -nolisten tcp 3>"$ready" 2>/dev/null &
xvfb_pid=$!
read -r display_number <"$ready" || true
rm -f "$ready"
ready=""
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

# A screenshot is written beside its final name and renamed once whole, so a shot cut short as the demo ends
# leaves nothing behind.
take_shot() {
  local name part
  name="${shots}/$(printf '%04d' "$SECONDS")s.png"
  part="${shots}/.shot-$$.png"
  if import -display "$DISPLAY" -window root "$part" 2>/dev/null && [ -s "$part" ]; then
    mv -f "$part" "$name"
  else
    rm -f "$part"
  fi
}

SECONDS=0  # names the screenshots by the time since the demo started
while kill -0 "$demo_pid" 2>/dev/null; do
  sleep "$SHOT_EVERY" &
  sleep_pid=$!
  wait "$sleep_pid" || true  # waiting on a background sleep lets Ctrl+C through at once
  sleep_pid=""
  kill -0 "$demo_pid" 2>/dev/null || break
  take_shot
done
status=0
wait "$demo_pid" || status=$?
demo_pid=""
echo "play: the demo ended with status ${status}; screenshots are in ${shots}"
exit "$status"
