#!/usr/bin/env bash
# Finds the frames that stall: runs the game's scripted run (--screenshots) against a local stand-in for
# the maker's servers (bench/promo_server: the in-house banner and the three in-house interstitials on,
# every interstitial showing one 640 x 1136 picture), RUNS times, each on a fresh data folder, with
# --log-frame-cpu, and prints each run's five frames of most main-thread CPU with what the game was doing,
# then the medians over the runs of the worst, second worst ... fifth worst frame.
#   bench/frame_stalls.sh [--window] [BUILD_DIR] [RUNS]     (build/ and 3 runs unless given)
# A frame is the main thread's time from one swap to the next (the script's own screenshots left out); the
# first frame, which ends the launch, has no swap before it and is shown apart (bench/first_launch.sh
# times the launch). Offscreen unless --window is given: then in a window on the display (DISPLAY, an Xvfb
# one for instance). It fails when the median worst frame takes more than LIMIT_MS (33) milliseconds.
# Build first: cmake --build build --target tarnhop promo_server
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
window=0
if [[ ${1:-} == --window ]]; then
  window=1
  shift
fi
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-3}
limit=${LIMIT_MS:-33}
game=$build/tarnhop
server=$build/bench/promo_server
for program in "$game" "$server"; do
  [[ -x $program ]] || { echo "frame_stalls: no $program (build the tarnhop and promo_server targets)" >&2; exit 1; }
done
((runs >= 1)) || { echo "frame_stalls: RUNS must be 1 or more" >&2; exit 1; }
if ((window)) && [[ -z ${DISPLAY:-} ]]; then
  echo "frame_stalls: --window needs a display (DISPLAY is not set)" >&2
  exit 1
fi

work=$(mktemp -d)
server_pid=
# Keeps the script's own status: the server's, killed here, is not the run's outcome.
cleanup() {
  local status=$?
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

"$server" "$here/res" "$work/port" 2>"$work/server.log" &
server_pid=$!
for ((tries = 0; tries < 100; ++tries)); do
  [[ -s $work/port ]] && break
  sleep 0.05
done
[[ -s $work/port ]] || { echo "frame_stalls: the server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
address=http://127.0.0.1:$(<"$work/port")

export ALSOFT_DRIVERS=null FERN_RESOURCE_DIR=$here/res
export FERN_PROMO_CONFIG_SERVER=$address FERN_PROMO_EVENT_SERVER=$address FERN_PROMO_INSTALL_SERVER=$address
if ((window)); then
  unset SDL_VIDEODRIVER
else
  export SDL_VIDEODRIVER=offscreen
fi

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Each run's frames after the first as "MS<TAB>FRAME<TAB>FRESH PAGES<TAB>WHAT", worst first; the first
# frame's milliseconds apart.
for ((run = 1; run <= runs; ++run)); do
  mkdir -p "$work/data$run" "$work/shots$run"
  if ! FERN_DATA_DIR=$work/data$run "$game" --frames 240 --screenshots "$work/shots$run" --log-frame-cpu \
    >"$work/log$run" 2>&1; then
    echo "frame_stalls: run $run failed:" >&2
    tail -20 "$work/log$run" >&2
    exit 1
  fi
  sed -n 's/^frame \([0-9]*\) cpu \([0-9.]*\) ms, \([0-9]*\) page faults, ending at [0-9.]* s: \(.*\)$/\2\t\1\t\3\t\4/p' \
    "$work/log$run" >"$work/all$run"
  awk -F'\t' '$2 == 1 {print $1}' "$work/all$run" >"$work/first$run"
  awk -F'\t' '$2 > 1' "$work/all$run" | sort -t$'\t' -k1,1gr >"$work/frames$run"
  [[ -s $work/frames$run ]] || { echo "frame_stalls: run $run logged no frames" >&2; exit 1; }
  echo "run $run: $(wc -l <"$work/frames$run") frames after the first; the worst five (main-thread CPU, frame," \
    "pages faulted in, what the game was doing):"
  head -5 "$work/frames$run" | awk -F'\t' '{printf "  %8.1f ms  frame %4d  %6d pages  %s\n", $1, $2, $3, $4}'
done

echo "medians over $runs runs:"
worst=
for ((rank = 1; rank <= 5; ++rank)); do
  value=$(for ((run = 1; run <= runs; ++run)); do sed -n "${rank}p" "$work/frames$run" | cut -f1; done | median)
  [[ -n $worst ]] || worst=$value
  printf '  worst %d: %.1f ms\n' "$rank" "$value"
done
printf '  the first frame, the end of the launch: %.1f ms\n' "$(cat "$work"/first* | median)"
if awk -v worst="$worst" -v limit="$limit" 'BEGIN {exit !(worst > limit)}'; then
  printf 'frame_stalls: the worst frame takes %.1f ms of main-thread CPU, more than %s ms\n' "$worst" "$limit"
  exit 1
fi
printf 'frame_stalls: no frame over %s ms of main-thread CPU (median worst %.1f ms)\n' "$limit" "$worst"
