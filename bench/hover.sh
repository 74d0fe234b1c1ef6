#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# The chart's hover (the mouse move and the paint of what it changed, 4 curves x 20000 samples,
# 1000 x 600) against a Qwt plot's picker that follows the mouse with a line and a tracker
# (bench/hover_peer.cpp, Qt 5: Debian ships Qwt for Qt 5 only), run alternately: medians of the
# microseconds per hover, at 1x and at 2x pixels (QT_SCALE_FACTOR=2). Both run on the same CPU
# (see startup.sh).
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
peer="$build/bench/hover_peer"
if [ ! "$peer" -nt bench/hover_peer.cpp ]; then
  # shellcheck disable=SC2046  # pkg-config's words are separate flags
  g++ -O2 -fPIC -std=c++17 bench/hover_peer.cpp -o "$peer" \
    $(pkg-config --cflags --libs Qt5Widgets) -I/usr/include/qwt -lqwt-qt5
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for scale in 1 2; do
  ours=() theirs=()
  for ((run = 0; run < runs; run++)); do
    ours+=("$(QT_SCALE_FACTOR=$scale taskset -c "$cpu" "$build/bench/chart_bench" --benchmark_filter='^BM_Hover$' \
      --benchmark_format=csv 2>/dev/null | awk -F, '/BM_Hover/ { print $3 }')")
    theirs+=("$(QT_SCALE_FACTOR=$scale taskset -c "$cpu" "$peer" 3000 2>/dev/null | cut -d' ' -f1)")
  done
  k=$(printf '%s\n' "${ours[@]}" | median) q=$(printf '%s\n' "${theirs[@]}" | median)
  awk -v s="$scale" -v k="$k" -v q="$q" 'BEGIN {
    printf "%dx: kelvo %.1f us per hover, Qwt picker %.1f us; ratio %.2f\n", s, k, q, k / q }'
done
