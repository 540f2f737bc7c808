#!/usr/bin/env bash
# The Windows build's smoke test: builds build-windows/orvanth-windows.zip (scripts/build-windows.sh) and runs
# what it holds under Wine in its own 1280 x 720 virtual display, with a silent PulseAudio sink as the sound
# device. Wine's prefix, the home folder Wine and the sound server see and the sound server's runtime folder live
# in one temporary folder, removed at the end. The screenshots and every log (the demo's runs with Wine's trace of
# their threads, faults and exit) stay in build-windows/smoke/ to look at.
# Ends with "N passed, N failed" and a non-zero status if anything failed.
#
# With --exit-runs N it runs only the last case, no strip and Escape, N times over, and counts how the runs ended.
set -euo pipefail
cd "$(dirname "$0")/.."
exit_runs=0
case "${1:-}" in
  "") ;;
  --exit-runs) exit_runs=${2:-}; [[ "$exit_runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [--exit-runs N]" >&2; exit 2; } ;;
  *) echo "usage: $0 [--exit-runs N]" >&2; exit 2 ;;
esac
source_dir=$PWD

say() { echo "test-windows: $*"; }
die() { echo "test-windows: $*" >&2; exit 1; }

bash scripts/install-deps.sh windows

build_start=$SECONDS
bash scripts/build-windows.sh
say "the Windows build took $((SECONDS - build_start)) s"
# The title's white is looked for where the native build draws it.
capture=$source_dir/build/run/orvanth-capture
if [ ! -x "$capture" ]; then
  bash scripts/build.sh --no-tests --target orvanth-capture
fi
# The data files' names (strip_file, soundtrack_file), from the native run folder the package took them from.
source "$source_dir/build/run/data-files.sh"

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
for file in orvanth.exe FreeImage.dll "$soundtrack_file" "$strip_file"; do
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
# Wine traces, for each run of the demo, every line with its time, process and thread: the threads' names, the
# faults (seh), the modules loaded (the demo's own main thread is the one that loads orvanth.exe) and the C
# runtime's exit() with the status the demo's entry routine returned.
demo_trace=+timestamp,+pid,+tid,+seh,+loaddll,+msvcrt,warn+threadname
demo_log=""
start_demo() {  # FOLDER NAME
  demo_log=$shots/$2.log
  (cd "$1" && WINEDEBUG=$demo_trace exec "$wine" orvanth.exe) >"$demo_log" 2>&1 &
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
# Wine 8 can crash while it ends a process: a thread of its own (seen: the sound driver's winepulse_timer_loop)
# faults inside Wine's system-call layer as ExitProcess stops it, and the process dies of SIGSEGV (139) although
# the demo had returned its status. Such an end is told apart from the demo's own crash by the trace, and only when
# all of this holds: the demo's main thread called exit() with a status; the fault is a handle_syscall_fault (in
# Wine's own code) of another thread of the demo's process, no earlier than that exit(); and no thread of the
# process faulted before it, the main thread not at all. The demo runs on its main thread alone. Prints the
# demo's own status and an account of the crash.
wine_teardown_crash() {  # LOG
  awk '
    function field(line, n,   parts) { split(line, parts, ":"); return parts[n] }
    BEGIN { hex = "[0-9a-fA-F]"; error_code = " code=[cC]" hex hex hex hex hex hex hex " " }
    /:trace:loaddll:build_module Loaded L".*\\\\orvanth\.exe" at / && pid == "" {
      pid = field($0, 2); main = field($0, 3); next
    }
    pid == "" || field($0, 2) != pid { next }
    /:warn:threadname:/ && match($0, /renamed to L".*"/) { name[field($0, 3)] = substr($0, RSTART + 13, RLENGTH - 14) }
    field($0, 3) == main && exited == "" && match($0, /:trace:msvcrt:exit \(-?[0-9]+\)/) {
      exited = field($0, 1); status = substr($0, RSTART + 20, RLENGTH - 21)
    }
    /:seh:/ && $0 ~ error_code {
      if (field($0, 3) == main) main_faulted = 1
      if (fault == "") { fault = $0; fault_time = field($0, 1); fault_thread = field($0, 3) }
    }
    END {
      if (exited == "" || fault == "" || main_faulted || fault_time + 0 < exited + 0) exit 1
      if (fault !~ /:seh:handle_syscall_fault /) exit 1
      thread = fault_thread (fault_thread in name ? " (" name[fault_thread] ")" : "")
      sub(/^.*:seh:handle_syscall_fault /, "", fault)
      print status, "the demo returned " status " (exit() at " exited " s), then Wine crashed ending the process:" \
        " its thread " thread " faulted in its system-call layer at " fault_time " s (" fault ")"
    }' "$1"
}
end_status=""
teardown_crash=""
wait_for_end() {  # up to SECONDS; sets end_status, or leaves it empty if the demo still runs
  local deadline=$((SECONDS + $1)) account
  end_status=""
  teardown_crash=""
  while [ $SECONDS -lt "$deadline" ] && running; do sleep 0.2; done
  if ! running; then
    end_status=0
    wait "$demo_pid" || end_status=$?
    demo_pid=""
    # 139: the shell saw the process die of SIGSEGV. When that was Wine's teardown, the status is the demo's own.
    if [ "$end_status" = 139 ] && account=$(wine_teardown_crash "$demo_log"); then
      end_status=${account%% *}
      teardown_crash=${account#* }
      teardown_crashes=$((teardown_crashes + 1))
    fi
  fi
}
stop_demo() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; wait "$demo_pid" 2>/dev/null || true; fi
  demo_pid=""
  timeout 30 "$wineserver" -w 2>/dev/null || true  # the next case starts with nothing of this one left
}
# Without a window manager Wine does not take the keyboard focus: give it to the window, then press Escape.
press_escape() { xdotool windowfocus --sync "$window_id" key Escape 2>/dev/null; }

# The demo's own output, without Wine's trace lines.
untraced_tail() { grep -v -E '^[0-9.]+:[0-9a-f]+:[0-9a-f]+:(trace|warn|fixme):' "$demo_log" | tail -n 3 || true; }
# After a failed check: where the demo's log is, and the lines of the demo's process that tell how the run went and
# ended: the names of its threads, faults, the exit() of the C runtime and Wine's error lines; then the last lines
# that are not Wine's trace.
show_demo_log() {
  [ -n "$demo_log" ] && [ -f "$demo_log" ] || return 0
  local pid
  pid=$(grep -m 1 -E ':trace:loaddll:build_module Loaded L".*orvanth\.exe" at ' "$demo_log" | cut -d: -f2 || true)
  echo "       the demo's log, kept: $demo_log"
  grep -E "^wine: |^[0-9.]+:${pid:-[0-9a-f]+}:" "$demo_log" |
    grep -E ':threadname:|:msvcrt:exit \(|:seh:[a-z_]+ code=[cC][0-9a-fA-F]{7} |returning to user mode|:err:|^wine: ' |
    tail -n 20 | sed 's/^/         /' || true
  echo "       its last lines that are not Wine's trace:"
  untraced_tail | sed 's/^/         /'
}

passed=0 failed=0 teardown_crashes=0
why=""
check() {  # NAME COMMAND...: the command says why in `why` when it fails
  local name=$1
  shift
  why=""
  if "$@"; then
    passed=$((passed + 1)); echo "ok     $name${why:+ ($why)}"
  else
    failed=$((failed + 1)); echo "FAILED $name${why:+: $why}"
    show_demo_log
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
  if ! wait_for_window 90; then why="no window in 90 s"; return 1; fi
  local size
  size=$(window_size)
  why="it is $size"
  [ "$size" = 1280x720 ]
}
still_running() {
  running && return 0
  why="it ended"
  return 1
}
escape_ends_with_0() {
  press_escape || true
  wait_for_end 30
  why=${end_status:+it ended with $end_status${teardown_crash:+: $teardown_crash}}
  why=${why:-it still runs 30 s after Escape}
  [ "$end_status" = 0 ]
}
# The music starts after the window opens, so its end comes at least 5 s after the window.
ends_with_18_after_the_music() {
  if ! wait_for_window 90; then why="no window in 90 s"; return 1; fi
  local opened=$SECONDS
  wait_for_end 90
  if [ -z "$end_status" ]; then why="it still runs 90 s after its window opened"; return 1; fi
  local lasted=$((SECONDS - opened))
  why="it ended with $end_status ${lasted} s after its window opened${teardown_crash:+: $teardown_crash}"
  [ "$end_status" = 18 ] && [ "$lasted" -ge 5 ]
}
app() {  # NAME: a fresh copy of the package to run
  rm -rf "${work:?}/${1:?}" && cp -r "$package" "$work/$1"
  echo "$work/$1"
}

# The teardown crash is told apart from the demo's own crashes: a table of traces as Wine writes them (process
# 0154 with main thread 0158 and the sound driver's thread 01b4; 0200 another process), each made of the named
# lines, and the status each gives or "refused" where the crash is not excused.
tells_wine_teardown_apart() {
  local log=$work/teardown-trace.log want keys key got
  local -A line=(
    [start]='2000.100:0154:0158:trace:loaddll:build_module Loaded L"Z:\\app\\orvanth.exe" at 0000000140000000: native'
    [named]='2010.500:0154:01b4:warn:threadname:NtSetInformationThread Thread renamed to L"winepulse_timer_loop"'
    [exit0]='2015.000:0154:0158:trace:msvcrt:exit (0)'
    [exit18]='2015.000:0154:0158:trace:msvcrt:exit (18)'
    [wine-fault]='2015.002:0154:01b4:trace:seh:handle_syscall_fault code=c0000005 flags=0 addr=(nil) ip=0 tid=01b4'
    [early-wine-fault]='2012.000:0154:01b4:trace:seh:handle_syscall_fault code=c0000005 flags=0 addr=(nil) ip=0 tid=01b4'
    [main-fault]='2015.001:0154:0158:trace:seh:handle_syscall_fault code=c0000005 flags=0 addr=(nil) ip=0 tid=0158'
    [user-fault]='2015.002:0154:01b4:trace:seh:dispatch_exception code=c0000005 flags=0 addr=0000000140001234 ip=140001234 tid=01b4'
    [other-process-fault]='2015.002:0200:0204:trace:seh:handle_syscall_fault code=c0000005 flags=0 addr=(nil) ip=0 tid=0204'
  )
  while read -r want keys; do
    for key in ${keys//,/ }; do printf '%s\n' "${line[$key]}"; done >"$log"
    got=$(wine_teardown_crash "$log") || got=refused
    if [ "${got%% *}" != "$want" ]; then why="$keys gives ${got%% *}, not $want"; return 1; fi
  done <<'CASES'
0 start,named,exit0,wine-fault
18 start,named,exit18,wine-fault
refused start,named,wine-fault
refused start,named,early-wine-fault,exit0
refused start,named,exit0,main-fault,wine-fault
refused start,named,exit0,wine-fault,main-fault
refused start,named,exit0,user-fault
refused start,named,exit0,other-process-fault
refused named,exit0,wine-fault
CASES
}

# No strip: the intro comes out all white, and the demo goes on until Escape.
no_strip_case() {  # NAME
  local folder
  folder=$(app "$1")
  rm -f "$folder/$strip_file"
  start_demo "$folder" "$1"
  check "without the strip the window opens" window_opens
  if [ -n "$window_id" ]; then
    check "without the strip the intro is all white" look_for "$1" 90 all_white
    check "without the strip the demo runs on" still_running
    check "without the strip Escape ends the demo with 0" escape_ends_with_0
  fi
  stop_demo
  rm -rf "$folder"
}

check "a crash in Wine's own teardown is told apart from the demo's own crashes" tells_wine_teardown_apart
if [ "$exit_runs" -gt 0 ]; then
  # The last case over and over, to see how often its end goes wrong.
  clean=0 after_crash=0 failed_runs=0
  for run in $(seq "$exit_runs"); do
    failed_before=$failed crashes_before=$teardown_crashes
    no_strip_case "no-strip-$run"
    if [ "$failed" -gt "$failed_before" ]; then failed_runs=$((failed_runs + 1))
    elif [ "$teardown_crashes" -gt "$crashes_before" ]; then after_crash=$((after_crash + 1))
    else clean=$((clean + 1)); fi
  done
  say "$exit_runs runs without the strip: $clean ended cleanly, $after_crash ended with the demo's 0 and then" \
    "Wine's crash in its own teardown, $failed_runs failed"
  say "load average while they ran: $(cut -d' ' -f1-3 /proc/loadavg)"
else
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
  python3 - "$package/$soundtrack_file" "$folder/$soundtrack_file" <<'PYTHON'
import sys, wave
with wave.open(sys.argv[1]) as whole, wave.open(sys.argv[2], "wb") as short:
    short.setparams(whole.getparams())
    short.writeframes(whole.readframes(5 * whole.getframerate()))
PYTHON
  start_demo "$folder" short-music
  check "a 5 s soundtrack ends the demo with 18 after the music" ends_with_18_after_the_music
  stop_demo

  # 3. No strip, once.
  no_strip_case no-strip
fi

say "the smoke run took $((SECONDS - smoke_start)) s, all of this test $SECONDS s; screenshots and logs are in $shots"
if [ "$teardown_crashes" -gt 0 ]; then
  say "Wine crashed in its own teardown after the demo had returned its status in $teardown_crashes run(s)" \
    "(the accounts are above; not a fault of the demo)"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
