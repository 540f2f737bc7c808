#!/usr/bin/env bash
# Renders the demo on many machines: its frames in N interleaved shards (a Slurm job array, or GNU parallel with
# --parallel), then one job that assembles them with the soundtrack into a video. Every machine needs the built
# tools and the two data files in one shared folder (--tools, by default this checkout's build/run), and --out
# on a shared folder too. A shard that runs again skips the frames already there, so after a failed node the
# same command picks up where it stopped.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: capture-farm.sh --shards N --out FOLDER [--from A] [--to B] [--fps F] [--size WxH] [--video FILE.mp4]
                       [--tools DIR] [--wait] [--parallel HOSTS]
       capture-farm.sh --shards N --bench FRAMES [--from A] [--to B] [--fps F] [--size WxH] [--tools DIR]
  --shards N        how many pieces the frames are cut into (each takes every N-th frame); about one per machine
  --out FOLDER      a shared folder: the frames go to FOLDER/frames/, the logs to FOLDER/logs/
  --from, --to, --fps, --size
                    as orvanth-capture takes them (default: the whole demo, 1280x720 at 60 fps)
  --video FILE      the video, .mp4 or .mkv (default FOLDER/orvanth.mp4)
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

while [ $# -gt 0 ]; do
  option="$1"
  case "$option" in
    --wait) wait_for_it=1; shift; continue ;;
    -h | --help) usage; exit 0 ;;
    --shards | --out | --from | --to | --fps | --size | --video | --tools | --parallel | --bench) ;;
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
    --out) out="$value" ;;
    --video) video="$value" ;;
    --tools) tools="$value" ;;
    --parallel) hosts="$value" ;;
  esac
done

[ -n "$shards" ] || fail "give --shards N (--help lists the options)"
[ -d "$tools" ] || fail "the tools folder '$tools' is not there: build first (bash scripts/build.sh) or name it with --tools"
tools="$(cd "$tools" && pwd)"
bash "$here/farm-task.sh" check "$tools"

# Only an estimate: the bench spreads its frames over the span; N machines share the frames evenly.
if [ -n "$bench" ]; then
  figures="$("$tools/orvanth-capture" --bench "$bench" "${span[@]}" "${draw[@]}" --quiet \
    --strip "$tools/Texture_ShoutOut_Orvanth demo.png" --soundtrack "$tools/soundtrack.wav")" ||
    fail "the bench did not run here (orvanth-capture --bench failed)"
  printf '%s\n' "$figures"
  printf '%s\n' "$figures" | awk -v shards="$shards" '
    function clock(s) { return sprintf("%d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60) }
    /^(all passes|read back|PNG encode) / { ms += $NF }
    /^capture of / { for (i = 1; i <= NF && !frames; i++) if ($i ~ /^\([0-9]+$/) frames = substr($i, 2) }
    END {
      per_machine = int((frames + shards - 1) / shards)
      printf "capture-farm: %d frames at %.1f ms each here: about %s on %d machines like this one " \
             "(%d frames each), %s on one\n", frames, ms, clock(per_machine * ms / 1000), shards, per_machine,
             clock(frames * ms / 1000)
    }'
  exit 0
fi

[ -n "$out" ] || fail "give --out FOLDER, a folder every machine sees"
case "${video,,}" in
  "" | *.mp4 | *.mkv) ;;
  *) fail "--video wants a .mp4 or .mkv file, not '$video'" ;;
esac
mkdir -p "$out/frames" "$out/logs" || fail "cannot make the folders in '$out'"
out="$(cd "$out" && pwd)"
video="${video:-$out/orvanth.mp4}"
case "$video" in
  /*) ;;
  *) video="$PWD/$video" ;;
esac
# The workers run their own copy from the shared folder, so no machine needs this checkout.
task="$out/farm-task.sh"
cp "$here/farm-task.sh" "$task"

if [ -n "$hosts" ]; then
  command -v parallel >/dev/null || fail "GNU parallel is needed for --parallel (sudo apt-get install parallel)"
  joblog="$out/logs/shards.joblog"
  echo "capture-farm: $shards shards on '$hosts' through GNU parallel; the frames go to $out/frames"
  # One shard at a time per machine: the renderer already uses every core. A shard that failed is tried again
  # (on another machine when there is one); it skips what it wrote before.
  status=0
  seq 0 $((shards - 1)) | parallel --will-cite --sshlogin "$hosts" --jobs 1 --retries 2 --joblog "$joblog" \
    -q bash "$task" shard {} "$shards" "$tools" "$out/frames" "${span[@]}" "${draw[@]}" || status=$?
  if [ "$status" -ne 0 ]; then
    failed="$(awk 'NR > 1 && ($7 != 0 || $8 != 0) { printf "%s%d", sep, $1 - 1; sep = ", " }' "$joblog")"
    echo "capture-farm: shards ${failed:-?} failed (their output is above; the job log is $joblog);" \
      "run the same command again to redo only the missing frames" >&2
    exit 1
  fi
  echo "capture-farm: assembling $video"
  parallel --will-cite --sshlogin "$hosts" --jobs 1 -N0 -q bash "$task" assemble "$video" "$tools" "$out/frames" \
    "${span[@]}" ::: 1 || {
    echo "capture-farm: the assembly failed (its output is above)" >&2
    exit 1
  }
  echo "capture-farm: the video is $video"
  exit 0
fi

command -v sbatch >/dev/null ||
  fail "sbatch is not here: run this on a Slurm submit host, or use --parallel HOSTS"
array_id="$(sbatch --parsable --job-name=orvanth-shards --array="0-$((shards - 1))" --chdir="$out" \
  --output="$out/logs/shard-%a.log" "$task" shard array "$shards" "$tools" "$out/frames" "${span[@]}" "${draw[@]}")" ||
  fail "sbatch refused the shards"
array_id="${array_id%%;*}"
assemble_id="$(sbatch --parsable --job-name=orvanth-assemble --dependency="afterok:$array_id" \
  --kill-on-invalid-dep=yes --chdir="$out" --output="$out/logs/assemble.log" \
  "$task" assemble "$video" "$tools" "$out/frames" "${span[@]}")" || fail "sbatch refused the assembly job"
assemble_id="${assemble_id%%;*}"
echo "capture-farm: shards: job array $array_id (tasks 0 to $((shards - 1))); assembly: job $assemble_id, after them"
echo "capture-farm: watch them with: squeue -j $array_id,$assemble_id    (logs in $out/logs/)"
echo "capture-farm: the video will be $video"
[ "$wait_for_it" -eq 1 ] || exit 0

# The state of each job, or of each task of the array, as "ID STATE" lines.
job_states() {
  scontrol show job -o "$1" 2>/dev/null |
    sed -n 's/.*JobId=\([0-9]*\).* ArrayTaskId=\([0-9]*\).*JobState=\([A-Z_]*\).*/\2 \3/p; t; s/.*JobId=\([0-9]*\).*JobState=\([A-Z_]*\).*/\1 \2/p'
}
while squeue -h -j "$assemble_id" -o %T 2>/dev/null | grep -q .; do sleep 2; done
assembly="$(job_states "$assemble_id" | awk '{ print $2 }')"
if [ "$assembly" = COMPLETED ] || { [ -z "$assembly" ] && [ -s "$video" ]; }; then
  echo "capture-farm: the video is $video"
  exit 0
fi
failed="$(job_states "$array_id" | awk '$2 != "COMPLETED" { printf "%s%s (%s)", sep, $1, $2; sep = ", " }')"
if [ -n "$failed" ]; then
  echo "capture-farm: shards not done: $failed; logs in $out/logs/; run the same command again to redo only" \
    "the missing frames" >&2
else
  echo "capture-farm: the assembly job $assemble_id ended ${assembly:-out of sight}; see $out/logs/assemble.log" >&2
fi
exit 1
