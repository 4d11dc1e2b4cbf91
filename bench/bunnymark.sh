#!/usr/bin/env bash
# Runs the engine's bunnymark beside the peer programs in one session and prints milliseconds per frame
# with the ratios to the raw GL ES floor and to SDL2's renderer.
#   bench/bunnymark.sh [BUILD_DIR] [FRAMES]     (build/ and 200 frames unless given)
# The peers live in $FERN_PEERS (default ../shared/peers next to the checkout); build the engine's program
# first with: cmake --build build --target bunnymark
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
frames=${2:-200}
peers=${FERN_PEERS:-$here/../shared/peers}
[[ -d $peers ]] || peers=/work/shared/peers
export SDL_VIDEODRIVER=offscreen

ms() { sed -n 's/.*ms\/frame=\([0-9.]*\).*/\1/p' | head -1; }
printf '%-6s %-6s %10s %10s %10s %10s %10s\n' N size floor sdl2 fern fern/floor fern/sdl2
for size in 26x37 2x2; do
  for n in 10000 100000; do
    floor=$("$peers/run.sh" "$n" "$frames" "$size" | grep raw-gles2 | ms)
    sdl=$("$peers/run.sh" "$n" "$frames" "$size" | grep sdl2-renderer | ms)
    fern=$("$build/bench/bunnymark" "$n" "$frames" "$size" | ms)
    printf '%-6s %-6s %10s %10s %10s %10.2f %10.2f\n' "$n" "$size" "$floor" "$sdl" "$fern" \
      "$(echo "$fern / $floor" | bc -l)" "$(echo "$fern / $sdl" | bc -l)"
  done
done
