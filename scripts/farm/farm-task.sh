#!/usr/bin/env bash
# One piece of a capture on many machines, run on whichever machine Slurm or GNU parallel picks:
#   farm-task.sh check TOOLS                                    the tools folder is complete here
#   farm-task.sh shard K N TOOLS FRAMES [capture options]       shard K of N into the shared FRAMES folder
#                                                               (K = "array": Slurm's SLURM_ARRAY_TASK_ID)
#   farm-task.sh assemble VIDEO TOOLS FRAMES [span options]     the finished FRAMES folder into VIDEO
# TOOLS holds the built orvanth-capture and the demo's two data files, on a folder every machine mounts.
# capture-farm.sh is the front end; it submits or runs these. Nothing here goes through eval or a shell string.
set -euo pipefail

strip_name="Texture_ShoutOut_Orvanth demo.png"

check_tools() {
  local tools="$1" file
  for file in orvanth-capture "$strip_name" soundtrack.wav; do
    if [ ! -r "$tools/$file" ] || { [ "$file" = orvanth-capture ] && [ ! -x "$tools/$file" ]; }; then
      echo "capture-farm: on $(hostname -s 2>/dev/null || echo this machine), '$tools' has no readable $file:" \
        "build the tools (bash scripts/build.sh) into a folder every machine mounts (NFS) and name it with --tools" >&2
      exit 2
    fi
  done
}

task="${1-}"
shift || true
case "$task" in
  check)
    check_tools "${1:?the tools folder}"
    ;;
  shard)
    index="${1:?the shard number K}"
    count="${2:?the number of shards N}"
    tools="${3:?the tools folder}"
    frames="${4:?the frames folder}"
    shift 4
    if [ "$index" = array ]; then index="${SLURM_ARRAY_TASK_ID:?not running as a task of a Slurm job array}"; fi
    # Under GNU parallel, which shows only a task's last try, every try also goes into the shard's own log.
    if [ -n "${FARM_LOGS-}" ]; then
      log="$FARM_LOGS/shard-$index.log"
      echo "--- shard $index/$count on $(hostname -s 2>/dev/null || echo this machine) at $(date -u '+%F %T') UTC" >>"$log"
      exec > >(tee -a -- "$log") 2> >(tee -a -- "$log" >&2)
    fi
    check_tools "$tools"
    exec "$tools/orvanth-capture" --shard "$index/$count" --out "$frames/" --strip "$tools/$strip_name" \
      --soundtrack "$tools/soundtrack.wav" "$@"
    ;;
  assemble)
    video="${1:?the video file}"
    tools="${2:?the tools folder}"
    frames="${3:?the frames folder}"
    shift 3
    check_tools "$tools"
    exec "$tools/orvanth-capture" --assemble "$frames/" --out "$video" --soundtrack "$tools/soundtrack.wav" "$@"
    ;;
  *)
    echo "capture-farm: farm-task.sh wants check, shard or assemble, not '$task'" >&2
    exit 2
    ;;
esac
