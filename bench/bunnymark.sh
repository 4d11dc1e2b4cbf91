#!/usr/bin/env bash
# Runs the engine's bunnymark beside the peer programs in one session and prints milliseconds per frame
# with the ratios to the raw GL ES floor and to SDL2's renderer. Each program runs RUNS times (3 unless
# given) in turn with the others and its best time counts, which keeps a busy machine's noise down.
#   bench/bunnymark.sh [BUILD_DIR] [FRAMES] [RUNS]     (build/, 200 frames and 3 runs unless given)
# The peers live in $FERN_PEERS (default ../shared/peers next to the checkout); build the engine's program
# first with: cmake --build build --target bunnymark
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
frames=${2:-200}
runs=${3:-3}
peers=${FERN_PEERS:-$here/../shared/peers}
[[ -x $peers/run.sh ]] || { echo "bunnymark: no peers at $peers (set FERN_PEERS)" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen

ms() { sed -n 's/.*ms\/frame=\([0-9.]*\).*/\1/p' | head -1; }
least() { if [[ -z $1 ]] || (($(echo "$2 < $1" | bc -l))); then echo "$2"; else echo "$1"; fi; }
printf '%-6s %-6s %10s %10s %10s %10s %10s\n' N size floor sdl2 fern fern/floor fern/sdl2
for size in 26x37 2x2; do
  for n in 10000 100000; do
    floor=; sdl=; fern=
    for ((run = 0; run < runs; ++run)); do
      out=$("$peers/run.sh" "$n" "$frames" "$size")
      floor=$(least "$floor" "$(grep raw-gles2 <<<"$out" | ms)")
      sdl=$(least "$sdl" "$(grep sdl2-renderer <<<"$out" | ms)")
      fern=$(least "$fern" "$("$build/bench/bunnymark" "$n" "$frames" "$size" | ms)")
    done
    printf '%-6s %-6s %10s %10s %10s %10.2f %10.2f\n' "$n" "$size" "$floor" "$sdl" "$fern" \
      "$(echo "$fern / $floor" | bc -l)" "$(echo "$fern / $sdl" | bc -l)"
  done
done
