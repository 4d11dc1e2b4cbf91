#!/usr/bin/env bash
# Runs the engine's bunnymark beside the peer programs in one session and prints milliseconds per frame
# with the ratios to the raw GL ES floor, to SDL2's renderer and to SFML's sprites. Every program, the
# engine's included, runs under two allocator settings alike: the C library's defaults ("default") and
# the heap thresholds raised through GLIBC_TUNABLES ("tuned"), which spare the software GL driver the page
# faults of the large blocks it allocates and frees each frame. Each program runs RUNS times (3 unless
# given, at least 3), interleaved with the others and across both settings, and the median counts. Then
# the main thread's CPU time per moving sprite and frame (2x2, 100k) of the engine and of the raw GL
# program under each setting.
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
[[ -x $build/bench/bunnymark ]] || { echo "bunnymark: no $build/bench/bunnymark (build it first)" >&2; exit 1; }
((runs >= 3)) || { echo "bunnymark: RUNS must be 3 or more for a median" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen
# The settings compared; the peers' script passes GLIBC_TUNABLES on as it finds it.
declare -A tunables=([default]="" [tuned]="glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=134217728")
settings=(default tuned)
export PEERS_BUILD=${PEERS_BUILD:-/tmp/fern-peers}

# The SFML peer needs SFML and a virtual X server; they are this benchmark's own needs, not the build's.
haveSfml() { pkg-config --exists sfml-graphics && command -v xvfb-run >/dev/null; }
if ! haveSfml && [[ $(id -u) == 0 ]] && command -v apt-get >/dev/null; then
  echo "bunnymark: installing libsfml-dev and xvfb for the SFML peer" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq libsfml-dev xvfb xauth >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq libsfml-dev xvfb xauth >/dev/null; } || true
fi
haveSfml || echo "bunnymark: no SFML peer (needs libsfml-dev and xvfb-run); its column stays empty" >&2

# A preloaded library that reports the main thread's CPU seconds when the program exits, for the peers,
# which do not measure it themselves.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/threadcpu.c" <<'EOF'
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
__attribute__((destructor)) static void report(void) {
  const char* path = getenv("THREAD_CPU_OUT");
  struct timespec t;
  FILE* f;
  if (!path || clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0 || !(f = fopen(path, "w"))) return;
  fprintf(f, "%.6f\n", (double)t.tv_sec + (double)t.tv_nsec * 1e-9);
  fclose(f);
}
EOF
cc -shared -fPIC -O2 "$work/threadcpu.c" -o "$work/threadcpu.so"

# Main-thread CPU seconds of one peer run (under the GLIBC_TUNABLES in force): BINARY N FRAMES
peerCpu() {
  THREAD_CPU_OUT=$work/cpu LD_PRELOAD=$work/threadcpu.so "$1" "$2" "$3" >/dev/null
  cat "$work/cpu"
}

ms() { sed -n 's/.*ms\/frame=\([0-9.]*\).*/\1/p' | head -1; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print ""; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { if [[ -n $1 && -n $2 ]]; then echo "$1 / $2" | bc -l | xargs printf '%.2f'; else echo -; fi; }

# Samples per case, program and setting, one a line: $work/samples/SIZE-N-SETTING-PROGRAM
mkdir -p "$work/samples"
sample() { echo "$5" >>"$work/samples/$1-$2-$3-$4"; }
for size in 26x37 2x2; do
  for n in 10000 100000; do
    for ((run = 0; run < runs; ++run)); do
      for setting in "${settings[@]}"; do
        export GLIBC_TUNABLES=${tunables[$setting]}
        out=$("$peers/run.sh" "$n" "$frames" "$size")
        key="$size $n $setting"
        sample $key rawgl "$(grep raw-gles2 <<<"$out" | ms)"
        sample $key sdl2 "$(grep sdl2-renderer <<<"$out" | ms)"
        sample $key sfml "$(grep sfml-sprites <<<"$out" | ms || true)"
        sample $key sfmlva "$(grep sfml-vertexarray <<<"$out" | ms || true)"
        mine=$("$build/bench/bunnymark" "$n" "$frames" "$size")
        sample $key fern "$(ms <<<"$mine")"
        if [[ $size == 2x2 && $n == 100000 ]]; then
          sample $key cpufern "$(sed -n 's/.*cpu-us\/sprite=\([0-9.]*\).*/\1/p' <<<"$mine")"
          # The timed frames alone: a run of FRAMES frames less a run of none (both warm up and set up alike).
          gles=$PEERS_BUILD/gles-$size
          whole=$(peerCpu "$gles" "$n" "$frames")
          setup=$(peerCpu "$gles" "$n" 0)
          sample $key cpurawgl "$(echo "($whole - $setup) * 1000000 / $frames / $n" | bc -l)"
        fi
      done
    done
  done
done
unset GLIBC_TUNABLES

# The median of one program's samples: SIZE N SETTING PROGRAM
med() { grep . "$work/samples/$1-$2-$3-$4" 2>/dev/null | median || true; }
printf '%-6s %-6s %-8s %9s %9s %9s %9s %9s %10s %10s %10s\n' N size alloc rawgl sdl2 sfml sfml-va fern \
  fern/rawgl fern/sdl2 fern/sfml
for size in 26x37 2x2; do
  for n in 10000 100000; do
    for setting in "${settings[@]}"; do
      floor=$(med $size $n $setting rawgl)
      sdl=$(med $size $n $setting sdl2)
      sfml=$(med $size $n $setting sfml)
      sfmlva=$(med $size $n $setting sfmlva)
      fern=$(med $size $n $setting fern)
      printf '%-6s %-6s %-8s %9s %9s %9s %9s %9s %10s %10s %10s\n' "$n" "$size" "$setting" "$floor" "$sdl" \
        "${sfml:--}" "${sfmlva:--}" "$fern" "$(ratio "$fern" "$floor")" "$(ratio "$fern" "$sdl")" \
        "$(ratio "$fern" "$sfml")"
    done
  done
done
for setting in "${settings[@]}"; do
  cpuFern=$(med 2x2 100000 $setting cpufern)
  cpuFloor=$(med 2x2 100000 $setting cpurawgl)
  printf 'main-thread CPU per moving sprite (2x2, 100k, %s, us): fern %.4f  rawgl %.4f  fern/rawgl %s\n' \
    "$setting" "$cpuFern" "$cpuFloor" "$(ratio "$cpuFern" "$cpuFloor")"
done
