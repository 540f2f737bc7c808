#!/usr/bin/env bash
# The Windows build's smoke test: builds build-windows/orvanth-windows.zip (scripts/build-windows.sh) and runs
# what it holds under Wine in its own 1280 x 720 virtual display, with a silent PulseAudio sink as the sound
# device. Wine's prefix, the home folder Wine and the sound server see and the sound server's runtime folder live
# in one temporary folder, removed at the end. The screenshots stay in build-windows/smoke/ to look at.
# Ends with "N passed, N failed" and a non-zero status if anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
strip_name="Texture_ShoutOut_Orvanth demo.png"

say() { echo "test-windows: $*"; }
die() { echo "test-windows: $*" >&2; exit 1; }

bash scripts/install-deps.sh windows

build_start=$SECONDS
bash scripts/build-windows.sh
say "the Windows build took $((SECONDS - build_start)) s"
# The title's white is looked for where the native build draws it.
capture=$source_dir/build/run/orvanth-capture
if [ ! -x "$capture" ]; then
  bash scripts/build.sh --target orvanth-capture
fi

smoke_start=$SECONDS
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine) || die "no wine64 found"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver) || die "no wineserver found"

work=$(mktemp -d -t orvanth-wine.XXXXXX)
shots=$source_dir/build-windows/smoke
rm -rf "$shots" && mkdir -p "$shots"
xvfb_pid="" pulse_pid="" demo_pid=""
cleanup() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi
  # The Wine server of this test's prefix only, never one of the user's own.
  if [ "${WINEPREFIX:-}" = "$work/prefix" ]; then "$wineserver" -k 2>/dev/null || true; fi
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No prompts to install Wine's .NET and HTML engines, which the demo does not use; and no debugger, so that a
# crash ends the demo instead of leaving it waiting in a dialog.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The display: Xvfb writes its number to the pipe once it accepts clients.
ready=$work/xvfb-ready
mkfifo "$ready"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$ready" 2>"$work/xvfb.log" &
xvfb_pid=$!
display_number=""
read -r display_number <"$ready" || true
[ -n "$display_number" ] || die "the virtual display (Xvfb) did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display_number"

# The sound device: a PulseAudio server of this test's own, whose only sink plays into nothing, in real time.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
  --load="module-null-sink sink_name=silent" --load="module-native-protocol-unix auth-anonymous=1" \
  >"$work/pulse.log" 2>&1 &
pulse_pid=$!
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/pulse/native" ] || die "the sound server did not start: $(tail -n 5 "$work/pulse.log")"

boot_start=$SECONDS
if ! "$wine" wineboot -i >"$work/wineboot.log" 2>&1; then
  # Seen once on a busy machine: the new prefix's first start could not load Wine's own kernel32.
  say "Wine's first start failed ($(tail -n 1 "$work/wineboot.log")); trying once more with a new prefix"
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || die "Wine did not start: $(tail -n 5 "$work/wineboot.log")"
fi
say "Wine's first start took $((SECONDS - boot_start)) s"

# The package, unpacked once; each case runs a copy of it.
package=$work/package
mkdir -p "$package"
(cd "$package" && cmake -E tar xf "$source_dir/build-windows/orvanth-windows.zip")
for file in orvanth.exe FreeImage.dll soundtrack.wav "$strip_name"; do
  [ -f "$package/$file" ] || die "the package has no $file"
done

# --- Pictures -----------------------------------------------------------------------------------------------------
# White: every channel above 200 of 255. A mask is black and white; its mean is the share of white pixels.
white_mask() { convert "$1" -alpha off -channel RGB -separate -evaluate-sequence min -threshold 78.4% "$2"; }
mean_of() { convert "$1" -format "%[fx:mean]" info:; }
# Whether the share A is above B: awk, since the shell has no fractions.
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# The title's place: where the native build's capture of 9 s, with the title fully shown, is white, widened by a
# few pixels for the blur's glow.
(cd "$(dirname "$capture")" && "$capture" --at 9 --size 1280x720 --out "$shots/title-reference.png" --quiet) ||
  die "the reference capture of the title failed"
white_mask "$shots/title-reference.png" "$work/title-white.png"
convert "$work/title-white.png" -morphology Dilate Disk:6 "$work/title-place.png"

screenshot() { import -display "$DISPLAY" -window root "$1" 2>/dev/null; }
# Share of the screen that is white, and share of that white which lies in the title's place.
white_share() { white_mask "$1" "$work/white.png"; mean_of "$work/white.png"; }
white_in_title_share() {
  local inside
  inside=$(convert "$work/white.png" "$work/title-place.png" -compose Multiply -composite -format "%[fx:mean]" info:)
  awk -v i="$inside" -v w="$(mean_of "$work/white.png")" 'BEGIN { print (w > 0 ? i / w : 0) }'
}

# --- The demo under Wine ------------------------------------------------------------------------------------------
demo_log=""
start_demo() {  # FOLDER NAME
  demo_log=$work/$2.log
  (cd "$1" && exec "$wine" orvanth.exe) >"$demo_log" 2>&1 &
  demo_pid=$!
}
running() { kill -0 "$demo_pid" 2>/dev/null; }
window_id=""
wait_for_window() {  # up to SECONDS; the demo's own window, mapped
  local deadline=$((SECONDS + $1))
  window_id=""
  while [ $SECONDS -lt "$deadline" ] && running; do
    window_id=$(xdotool search --onlyvisible --name '^Orvanth I$' 2>/dev/null | head -n 1 || true)
    [ -n "$window_id" ] && return 0
    sleep 0.25
  done
  return 1
}
window_size() { xwininfo -id "$window_id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
end_status=""
wait_for_end() {  # up to SECONDS; sets end_status, or leaves it empty if the demo still runs
  local deadline=$((SECONDS + $1))
  end_status=""
  while [ $SECONDS -lt "$deadline" ] && running; do sleep 0.2; done
  if ! running; then
    end_status=0
    wait "$demo_pid" || end_status=$?
    demo_pid=""
  fi
}
stop_demo() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; wait "$demo_pid" 2>/dev/null || true; fi
  demo_pid=""
  timeout 30 "$wineserver" -w 2>/dev/null || true  # the next case starts with nothing of this one left
}
# Without a window manager Wine does not take the keyboard focus: give it to the window, then press Escape.
press_escape() { xdotool windowfocus --sync "$window_id" key Escape 2>/dev/null; }

passed=0 failed=0
why=""
check() {  # NAME COMMAND...: the command says why in `why` when it fails
  local name=$1
  shift
  why=""
  if "$@"; then
    passed=$((passed + 1)); echo "ok     $name${why:+ ($why)}"
  else
    failed=$((failed + 1)); echo "FAILED $name${why:+: $why}"
  fi
}

# Polls screenshots while the demo runs, up to SECONDS, until PREDICATE accepts one (kept as NAME.png).
look_for() {  # NAME SECONDS PREDICATE
  local deadline=$((SECONDS + $2)) shot=$shots/$1.png
  rm -f "$work/shot.png"
  while [ $SECONDS -lt "$deadline" ] && running; do
    if screenshot "$work/shot.png" && "$3" "$work/shot.png"; then cp "$work/shot.png" "$shot"; return 0; fi
    sleep 0.5
  done
  if [ -f "$work/shot.png" ]; then
    cp "$work/shot.png" "$shot"
    why="the last screenshot has $why"
  else
    why="no screenshot while the demo ran"
  fi
  return 1
}
# The title: white on one to thirty per cent of the screen, nearly all of it where the title belongs.
shows_title() {
  local white inside
  white=$(white_share "$1")
  inside=$(white_in_title_share)
  why="white on $white of the screen, $inside of that in the title's place"
  above "$white" 0.01 && above 0.3 "$white" && above "$inside" 0.9
}
# The intro without its strip: the whole picture white.
all_white() {
  local white
  white=$(white_share "$1")
  why="white on $white of the screen"
  above "$white" 0.95
}
window_opens() {
  if ! wait_for_window 90; then why="no window in 90 s: $(tail -n 3 "$demo_log")"; return 1; fi
  local size
  size=$(window_size)
  why="it is $size"
  [ "$size" = 1280x720 ]
}
still_running() {
  running && return 0
  why="it ended: $(tail -n 3 "$demo_log")"
  return 1
}
escape_ends_with_0() {
  press_escape || true
  wait_for_end 30
  why=${end_status:+it ended with $end_status}
  why=${why:-it still runs 30 s after Escape}
  [ "$end_status" = 0 ]
}
# The music starts after the window opens, so its end comes at least 5 s after the window.
ends_with_18_after_the_music() {
  if ! wait_for_window 90; then why="no window in 90 s: $(tail -n 3 "$demo_log")"; return 1; fi
  local opened=$SECONDS
  wait_for_end 90
  if [ -z "$end_status" ]; then why="it still runs 90 s after its window opened"; return 1; fi
  local lasted=$((SECONDS - opened))
  why="it ended with $end_status ${lasted} s after its window opened"
  [ "$end_status" = 18 ] && [ "$lasted" -ge 5 ]
}
app() {  # NAME: a fresh copy of the package to run
  rm -rf "${work:?}/${1:?}" && cp -r "$package" "$work/$1"
  echo "$work/$1"
}

# 1. The whole package: the window, the title, Escape.
start_demo "$(app full)" full
check "the window opens at 1280 x 720" window_opens
if [ -n "$window_id" ]; then
  check "a screenshot of the intro holds the title's white" look_for title 90 shows_title
  check "Escape ends the demo with 0" escape_ends_with_0
fi
stop_demo

# 2. A 5 s soundtrack: the demo ends with 18 when the music ends, and not before.
folder=$(app short-music)
python3 - "$package/soundtrack.wav" "$folder/soundtrack.wav" <<'PYTHON'
import sys, wave
with wave.open(sys.argv[1]) as whole, wave.open(sys.argv[2], "wb") as short:
    short.setparams(whole.getparams())
    short.writeframes(whole.readframes(5 * whole.getframerate()))
PYTHON
start_demo "$folder" short-music
check "a 5 s soundtrack ends the demo with 18 after the music" ends_with_18_after_the_music
stop_demo

# 3. No strip: the intro comes out all white, and the demo goes on until Escape.
folder=$(app no-strip)
rm -f "$folder/$strip_name"
start_demo "$folder" no-strip
check "without the strip the window opens" window_opens
if [ -n "$window_id" ]; then
  check "without the strip the intro is all white" look_for no-strip 90 all_white
  check "without the strip the demo runs on" still_running
  check "without the strip Escape ends the demo with 0" escape_ends_with_0
fi
stop_demo

say "the smoke run took $((SECONDS - smoke_start)) s, all of this test $SECONDS s; screenshots are in $shots"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
