#!/usr/bin/env bash
# Times the game's launch, from the exec of the process to the end of its first frame, headless, on a
# fresh data folder (a first launch) and on a used one (a warm launch), RUNS times each in turn, and
# prints both medians in milliseconds and the first-launch / warm ratio.
#   bench/first_launch.sh [BUILD_DIR] [RUNS]     (build/ and 5 runs unless given)
# The clock is read just before the exec, and the game, given --log-first-frame, logs the clock once its
# first frame is drawn; the difference is the launch. Build the game first: cmake --build build --target tarnhop
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-5}
game=$build/tarnhop
[[ -x $game ]] || { echo "first_launch: no game at $game (build the tarnhop target)" >&2; exit 1; }
((runs >= 1)) || { echo "first_launch: RUNS must be 1 or more" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null FERN_RESOURCE_DIR=$here/res
unset FERN_PROMO_CONFIG_SERVER FERN_PROMO_EVENT_SERVER FERN_PROMO_INSTALL_SERVER

# Milliseconds from the exec of the game to the end of its first frame, with the data folder given.
launch() {
  local data=$1 log=$work/log
  # The subshell reads the clock (a shell variable, no process started) and becomes the game.
  (
    echo "$EPOCHREALTIME" >"$work/start"
    FERN_DATA_DIR=$data exec "$game" --frames 1 --log-first-frame >"$log" 2>&1
  ) || true
  local start frame
  start=$(<"$work/start")
  frame=$(sed -n 's/.*first frame drawn at \([0-9.]*\) s.*/\1/p' "$log" | head -1)
  [[ -n $frame ]] || { echo "first_launch: the game showed no frame:" >&2; cat "$log" >&2; exit 1; }
  echo "($frame - $start) * 1000" | bc -l | xargs printf '%.1f\n'
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The used folder: a whole run of the game (its first launch and some frames) has saved in it.
used=$work/used
mkdir -p "$used"
FERN_DATA_DIR=$used "$game" --frames 120 >/dev/null 2>&1
launch "$used" >/dev/null

fresh_times=()
warm_times=()
for ((run = 0; run < runs; ++run)); do
  fresh=$work/fresh$run
  mkdir -p "$fresh"
  fresh_times+=("$(launch "$fresh")")
  warm_times+=("$(launch "$used")")
done
fresh_median=$(printf '%s\n' "${fresh_times[@]}" | median)
warm_median=$(printf '%s\n' "${warm_times[@]}" | median)
echo "first launch (ms): ${fresh_times[*]}"
echo "warm launch (ms):  ${warm_times[*]}"
printf 'first launch %.1f ms, warm %.1f ms, first/warm %.2f\n' "$fresh_median" "$warm_median" \
  "$(echo "$fresh_median / $warm_median" | bc -l)"
