#!/usr/bin/env bash
# One piece of a capture on many machines, run on whichever machine Slurm or GNU parallel picks:
#   farm-task.sh check TOOLS                                    the tools folder is complete here
#   farm-task.sh shard K N TOOLS FRAMES SEGMENTS [options]     shard K of N: its frames into the shared FRAMES
#                                                               folder, its segments of the video into SEGMENTS
#                                                               (K = "array": Slurm's SLURM_ARRAY_TASK_ID)
#   farm-task.sh assemble VIDEO TOOLS FRAMES SEGMENTS [options] the segments of FRAMES' frames joined into VIDEO
# TOOLS holds the built orvanth-capture and the demo's two data files with data-files.sh naming them (a built run
# folder), on a folder every machine mounts.
# capture-farm.sh is the front end; it submits or runs these. Nothing here goes through eval or a shell string.
set -euo pipefail

not_in_tools() {  # TOOLS FILE
  echo "capture-farm: on $(hostname -s 2>/dev/null || echo this machine), '$1' has no readable $2:" \
    "build the tools (bash scripts/build.sh) into a folder every machine mounts (NFS) and name it with --tools" >&2
  exit 2
}

# Checks the tools folder, reading the data files' names from it (strip_file, soundtrack_file) on the way.
check_tools() {
  local tools="$1" file
  [ -r "$tools/orvanth-capture" ] && [ -x "$tools/orvanth-capture" ] || not_in_tools "$tools" orvanth-capture
  [ -r "$tools/data-files.sh" ] || not_in_tools "$tools" data-files.sh
  source "$tools/data-files.sh"
  for file in "$strip_file" "$soundtrack_file"; do
    [ -r "$tools/$file" ] || not_in_tools "$tools" "$file"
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
    segments="${5:?the segments folder}"
    shift 5
    if [ "$index" = array ]; then index="${SLURM_ARRAY_TASK_ID:?not running as a task of a Slurm job array}"; fi
    # Under GNU parallel, which shows only a task's last try, every try also goes into the shard's own log.
    if [ -n "${FARM_LOGS-}" ]; then
      log="$FARM_LOGS/shard-$index.log"
      echo "--- shard $index/$count on $(hostname -s 2>/dev/null || echo this machine) at $(date -u '+%F %T') UTC" >>"$log"
      exec > >(tee -a -- "$log") 2> >(tee -a -- "$log" >&2)
    fi
    check_tools "$tools"
    exec "$tools/orvanth-capture" --shard "$index/$count" --out "$frames/" --segments "$segments/" \
      --strip "$tools/$strip_file" --soundtrack "$tools/$soundtrack_file" "$@"
    ;;
  assemble)
    video="${1:?the video file}"
    tools="${2:?the tools folder}"
    frames="${3:?the frames folder}"
    segments="${4:?the segments folder}"
    shift 4
    check_tools "$tools"
    exec "$tools/orvanth-capture" --assemble "$frames/" --segments "$segments/" --out "$video" \
      --soundtrack "$tools/$soundtrack_file" "$@"
    ;;
  *)
    echo "capture-farm: farm-task.sh wants check, shard or assemble, not '$task'" >&2
    exit 2
    ;;
esac
