#!/usr/bin/env bash
# Renders the demo on many machines: its frames in N shards (a Slurm job array, or GNU parallel with --parallel),
# each shard taking every N-th run of frames and encoding each run into a segment of the video, then one short job
# that joins the segments in order with the soundtrack. Every machine needs the built tools and the two data files
# in one shared folder (--tools, by default this checkout's build/run), and --out on a shared folder too. A shard
# that runs again skips the segments and frames already there, so after a failed node the same command picks up
# where it stopped.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: capture-farm.sh --shards N --out FOLDER [--from A] [--to B] [--fps F] [--size WxH] [--video FILE.mp4]
                       [--segment-frames S] [--tools DIR] [--wait] [--parallel HOSTS]
       capture-farm.sh --shards N --bench FRAMES [--from A] [--to B] [--fps F] [--size WxH] [--segment-frames S]
                       [--tools DIR]
  --shards N        how many pieces the frames are cut into (each takes every N-th segment); about one per machine
  --out FOLDER      a shared folder: the frames go to FOLDER/frames/, the video's segments to FOLDER/segments/,
                    the logs to FOLDER/logs/
  --from, --to, --fps, --size
                    as orvanth-capture takes them (default: the whole demo, 1280x720 at 60 fps)
  --video FILE      the video, .mp4 or .mkv (default FOLDER/orvanth.mp4)
  --segment-frames S
                    the frames of one segment (default: orvanth-capture's, 2 s of frames)
  --tools DIR       the built orvanth-capture and the two data files, seen by every machine (default: build/run)
  --wait            return when the video is made (0), or when a job failed (1, naming the failed jobs)
  --parallel HOSTS  run through GNU parallel instead of Slurm, on its host list (":" is this machine), and wait
  --bench FRAMES    only estimate: time FRAMES frames here and say how long N machines like this one take
USAGE
}

fail() {
  echo "capture-farm: $*" >&2
  exit 2
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
shards="" out="" video="" hosts="" bench="" wait_for_it=0
tools="$here/../../build/run"
span=()  # options both the shards and the assembly take
draw=()  # options only the shards take
segmenting=()  # options the shards and the assembly take when they make and join segments

while [ $# -gt 0 ]; do
  option="$1"
  case "$option" in
    --wait) wait_for_it=1; shift; continue ;;
    -h | --help) usage; exit 0 ;;
    --shards | --out | --from | --to | --fps | --size | --video | --tools | --parallel | --bench | --segment-frames) ;;
    *) fail "unknown option '$option' (--help lists the options)" ;;
  esac
  [ $# -ge 2 ] && [ -n "$2" ] || fail "$option needs a value"
  value="$2"
  shift 2
  case "$option" in
    --shards) [[ "$value" =~ ^[1-9][0-9]{0,4}$ ]] || fail "--shards wants a whole number from 1 to 99999, not '$value'"
      shards="$value" ;;
    --from | --to) [[ "$value" =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "$option wants a time in seconds, not '$value'"
      span+=("$option" "$value") ;;
    --fps) [[ "$value" =~ ^[1-9][0-9]*$ ]] || fail "--fps wants a whole number, not '$value'"
      span+=(--fps "$value") ;;
    --size) [[ "$value" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || fail "--size wants WIDTHxHEIGHT, not '$value'"
      draw+=(--size "$value") ;;
    --bench) [[ "$value" =~ ^[1-9][0-9]*$ ]] || fail "--bench wants a number of frames, not '$value'"
      bench="$value" ;;
    --segment-frames) [[ "$value" =~ ^[1-9][0-9]*$ ]] || fail "--segment-frames wants a number of frames, not '$value'"
      segmenting+=(--segment-frames "$value") ;;
    --out) out="$value" ;;
    --video) video="$value" ;;
    --tools) tools="$value" ;;
    --parallel) hosts="$value" ;;
  esac
done

# Every path made absolute first: none can then start with a dash and be taken for an option.
absolute() {
  case "$1" in
    /*) printf '%s' "$1" ;;
    *) printf '%s/%s' "$PWD" "$1" ;;
  esac
}
# A path handed to the workers must come back as it went: a line break would split the job log and the
# argument lists apart.
for path in "$out" "$video" "$tools"; do
  case "$path" in *$'\n'*) fail "a path with a line break in it cannot be handed to the workers: '$path'" ;; esac
done

[ -n "$shards" ] || fail "give --shards N (--help lists the options)"
tools="$(absolute "$tools")"
[ -d "$tools" ] || fail "the tools folder '$tools' is not there: build first (bash scripts/build.sh) or name it with --tools"
tools="$(cd -- "$tools" && pwd)"
bash "$here/farm-task.sh" check "$tools"
source "$tools/data-files.sh"  # checked just above
strip="$tools/$strip_file"
soundtrack="$tools/$soundtrack_file"

# Asks the capture tool whether it would take these options (its --check draws and writes nothing); when not,
# ends with its own line and status 2, before anything is made or submitted.
check_with_tool() {
  local said
  if ! said="$("$tools/orvanth-capture" --check "$@" --strip "$strip" --soundtrack "$soundtrack" 2>&1)"; then
    said="${said%%$'\n'*}"
    fail "${said#orvanth-capture: }"
  fi
}

# Only an estimate: the bench spreads its frames over the span and times the video steps on them (a segment
# encoded from its PNG files, the span's sound encoded, the join). Segment j is shard (j mod N)'s, so the busiest
# shard has ceil(segments / N) of them; the shard of the last segment encodes the sound too; the join comes after
# the last shard. The figures are read from the bench's JSON object (orvanth-capture --bench N --json; the README
# lists its fields).
if [ -n "$bench" ]; then
  command -v jq >/dev/null || fail "jq is needed to read the bench's figures (sudo apt-get install jq)"
  figures="$("$tools/orvanth-capture" --bench "$bench" --json "${span[@]}" "${draw[@]}" "${segmenting[@]}" --quiet \
    --strip "$strip" --soundtrack "$soundtrack")" ||
    fail "the bench did not run here (orvanth-capture --bench failed)"
  read_figures='[.capture.frames, .capture.milliseconds_per_frame, .capture.from, .capture.to, .capture.fps,
    .width, .height, .capture.segment_frames, .capture.segment_milliseconds_per_frame, .capture.sound_seconds,
    .capture.join_seconds] | if all(type == "number") then @tsv else error("a figure is missing") end'
  fields="$(jq -r "$read_figures" <<<"$figures" 2>&1)" ||
    fail "the bench's figures could not be read (${fields//$'\n'/ })"
  read -r frames ms from to fps width height segment encode sound join <<<"$fields"
  awk -v frames="$frames" -v ms="$ms" -v shards="$shards" -v segment="$segment" -v encode="$encode" \
    -v sound="$sound" -v join="$join" -v span="$from to $to s at $fps fps, ${width}x$height" '
    function clock(s) { s = int(s + 0.5); return sprintf("%d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60) }
    BEGIN {
      for (first = 0; first < frames; first += segment) {
        last = j % shards
        load[last] += (frames - first < segment ? frames - first : segment)
        j++
      }
      most = 0; longest = 0
      for (k in load) {
        if (load[k] > most) most = load[k]
        seconds = load[k] * (ms + encode) / 1000 + (k == last ? sound : 0)
        if (seconds > longest) longest = seconds
      }
      printf "capture-farm: %d frames (%s) at %.1f ms each here, and %.1f ms each to encode: about %s on %d " \
             "machines like this one (%d frames at most each, in segments of %d: %s drawing, %s encoding, %s for " \
             "the sound on one, then %s joining), %s on one\n", frames, span, ms, encode, clock(longest + join),
             shards, most, segment, clock(most * ms / 1000), clock(most * encode / 1000), clock(sound), clock(join),
             clock(frames * (ms + encode) / 1000 + sound + join)
    }'
  exit 0
fi

[ -n "$out" ] || fail "give --out FOLDER, a folder every machine sees"
case "${video,,}" in
  "" | *.mp4 | *.mkv) ;;
  *) fail "--video wants a .mp4 or .mkv file, not '$video'" ;;
esac
out="$(absolute "$out")"
video="$(absolute "${video:-$out/orvanth.mp4}")"
if [ -z "$hosts" ]; then
  # sbatch reads % in a log's path as a pattern, and a backslash turns every pattern off.
  case "$out" in *\\*) fail "Slurm cannot name log files in a folder with a backslash in its path: '$out'" ;; esac
fi

check_with_tool --shard "0/$shards" --out "$out/frames/" --segments "$out/segments/" "${span[@]}" "${draw[@]}" \
  "${segmenting[@]}"
made_out=0
[ -e "$out" ] || made_out=1
mkdir -p -- "$out/frames" "$out/segments" "$out/logs" || fail "cannot make the folders in '$out'"
out="$(cd -- "$out" && pwd)"
# The video is checked once its folder may be the new one; a refusal takes away the folders just made.
if ! (check_with_tool --out "$video" "${span[@]}" "${draw[@]}"); then
  rmdir -- "$out/frames" "$out/segments" "$out/logs" 2>/dev/null || true
  [ "$made_out" -eq 0 ] || rmdir -- "$out" 2>/dev/null || true
  exit 2
fi
# The workers run their own copy from the shared folder, so no machine needs this checkout. It is put in place
# whole, since a farm running from the same folder may be reading it.
task="$out/farm-task.sh"
cp -- "$here/farm-task.sh" "$task.new.$$"
mv -f -- "$task.new.$$" "$task"

if [ -n "$hosts" ]; then
  command -v parallel >/dev/null || fail "GNU parallel is needed for --parallel (sudo apt-get install parallel)"
  joblog="$out/logs/shards.joblog"
  echo "capture-farm: $shards shards on '$hosts' through GNU parallel; the frames go to $out/frames, the" \
    "segments to $out/segments"
  # GNU parallel replaces {} and its kin anywhere in a command, paths included; so the paths travel in the
  # environment (--env takes them to other machines) and the command names them by variable. The other options
  # are numbers checked above.
  export FARM_TASK="$task" FARM_TOOLS="$tools" FARM_FRAMES="$out/frames" FARM_SEGMENTS="$out/segments" \
    FARM_LOGS="$out/logs" FARM_VIDEO="$video"
  envs=(--env FARM_TASK --env FARM_TOOLS --env FARM_FRAMES --env FARM_SEGMENTS --env FARM_LOGS --env FARM_VIDEO)
  options="$(printf ' %q' "${span[@]}" "${draw[@]}" "${segmenting[@]}")"
  # One shard at a time per machine: the renderer already uses every core. A shard that failed is tried again
  # (on another machine when there is one); it skips what it wrote before. Every try adds to logs/shard-K.log.
  status=0
  seq 0 $((shards - 1)) | parallel --will-cite --sshlogin "$hosts" --jobs 1 --retries 2 --joblog "$joblog" "${envs[@]}" \
    "bash \"\$FARM_TASK\" shard {} $shards \"\$FARM_TOOLS\" \"\$FARM_FRAMES\" \"\$FARM_SEGMENTS\"$options" || status=$?
  if [ "$status" -ne 0 ]; then
    failed="$(awk 'NR > 1 && ($7 != 0 || $8 != 0) { printf "%s%d", sep, $1 - 1; sep = ", " }' "$joblog")"
    echo "capture-farm: shards ${failed:-?} failed (their output is above, every try in $out/logs/shard-K.log;" \
      "the job log is $joblog); run the same command again to redo only the missing segments" >&2
    exit 1
  fi
  echo "capture-farm: joining the segments into $video"
  span_options="$(printf ' %q' "${span[@]}" "${segmenting[@]}")"
  parallel --will-cite --sshlogin "$hosts" --jobs 1 -N0 "${envs[@]}" \
    "bash \"\$FARM_TASK\" assemble \"\$FARM_VIDEO\" \"\$FARM_TOOLS\" \"\$FARM_FRAMES\" \"\$FARM_SEGMENTS\"$span_options" ::: 1 || {
    echo "capture-farm: the assembly failed (its output is above)" >&2
    exit 1
  }
  echo "capture-farm: the video is $video"
  exit 0
fi

command -v sbatch >/dev/null ||
  fail "sbatch is not here: run this on a Slurm submit host, or use --parallel HOSTS"
# sbatch reads %x in a log's path as a pattern: a % of the path itself goes in as %%. Each run's logs carry its
# job's number, so a rerun or a second farm in the same folder keeps its own.
logs="${out//%/%%}/logs"
array_id="$(sbatch --parsable --job-name=orvanth-shards --array="0-$((shards - 1))" --chdir="$out" \
  --output="$logs/shard-%a.job%A.log" "$task" shard array "$shards" "$tools" "$out/frames" "$out/segments" \
  "${span[@]}" "${draw[@]}" "${segmenting[@]}")" ||
  fail "sbatch refused the shards"
array_id="${array_id%%;*}"
assemble_id="$(sbatch --parsable --job-name=orvanth-assemble --dependency="afterok:$array_id" \
  --kill-on-invalid-dep=yes --chdir="$out" --output="$logs/assemble.job%j.log" \
  "$task" assemble "$video" "$tools" "$out/frames" "$out/segments" "${span[@]}" "${segmenting[@]}")" ||
  fail "sbatch refused the assembly job"
assemble_id="${assemble_id%%;*}"
echo "capture-farm: shards: job array $array_id (tasks 0 to $((shards - 1))); assembly: job $assemble_id, after them"
echo "capture-farm: watch them with: squeue -j $array_id,$assemble_id    (logs in $out/logs/)"
echo "capture-farm: the video will be $video"
[ "$wait_for_it" -eq 1 ] || exit 0

# The state of each job, or of each task of the array, as "ID STATE" lines; nothing when Slurm does not answer.
job_states() {
  { scontrol show job -o "$1" 2>/dev/null || true; } |
    sed -n 's/.*JobId=\([0-9]*\).* ArrayTaskId=\([0-9]*\).*JobState=\([A-Z_]*\).*/\2 \3/p; t; s/.*JobId=\([0-9]*\).*JobState=\([A-Z_]*\).*/\1 \2/p'
}
# Waits for the assembly job to end. The controller may not answer for a while (restarted, its machine down):
# the jobs go on meanwhile, so the wait goes on too, saying so once.
assembly="" unreachable=0
while :; do
  if answer="$(scontrol show job -o "$assemble_id" 2>&1)"; then
    [ "$unreachable" -eq 0 ] || echo "capture-farm: the Slurm controller answers again" >&2
    unreachable=0
    assembly="$(printf '%s\n' "$answer" | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p')"
    case "$assembly" in
      PENDING | CONFIGURING | RUNNING | COMPLETING | SUSPENDED | REQUEUED | REQUEUE_HOLD | RESIZING | STAGE_OUT) sleep 2 ;;
      *) break ;;
    esac
  elif [[ "$answer" == *"Invalid job id"* ]]; then
    assembly=""  # ended long enough ago that the controller has forgotten it
    break
  else
    [ "$unreachable" -eq 1 ] ||
      echo "capture-farm: the Slurm controller does not answer (${answer//$'\n'/ }); the jobs go on, and so does the wait" >&2
    unreachable=1
    sleep 5
  fi
done
if [ "$assembly" = COMPLETED ] || { [ -z "$assembly" ] && [ -s "$video" ]; }; then
  echo "capture-farm: the video is $video"
  exit 0
fi
failed="$(job_states "$array_id" | awk '$2 != "COMPLETED" { printf "%s%s (%s)", sep, $1, $2; sep = ", " }')"
if [ -n "$failed" ]; then
  echo "capture-farm: shards not done: $failed; logs in $out/logs/; run the same command again to redo only" \
    "the missing segments" >&2
else
  echo "capture-farm: the assembly job $assemble_id ended ${assembly:-out of sight}; see $out/logs/" >&2
fi
exit 1
