#!/bin/sh
# Instructions per frame from a bench's callgrind dumps (one dump per timed frame, named by the
# scene in its trigger): the median, 95th percentile, largest and mean count of each scene.
#
#   cd /tmp/cg && valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
#     build-release/bench/bench_social --benchmark_filter=NONE
#   tools/callgrind_frames.sh /tmp/cg
set -eu
dir=${1:-.}
for f in "$dir"/callgrind.out.*; do
  scene=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
  count=$(sed -n 's/^summary: //p' "$f")
  [ -n "$scene" ] && [ -n "$count" ] && echo "$scene $count"
done | sort -k1,1 -k2,2n | awk '
  function flush() {
    if (n == 0) return
    p95 = int(0.95 * n) + 1
    if (p95 > n) p95 = n
    printf "%-8s frames %3d  median %6.2f M  p95 %6.2f M  max %6.2f M  mean %6.2f M\n", \
      scene, n, v[int(n / 2) + 1] / 1e6, v[p95] / 1e6, v[n] / 1e6, sum / n / 1e6
  }
  $1 != scene { flush(); scene = $1; n = 0; sum = 0 }
  { v[++n] = $2; sum += $2 }
  END { flush() }'
