#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up to the first painted window, empty and with a full record file, against a bare Qt
# Widgets program showing a table of as many rows (bench/startup_peer.cpp), run alternately:
# CPU time (user + system) and peak memory of each whole process, medians of 9 runs. Every run
# is pinned to one CPU: the cores of a virtual machine can differ in speed by a third, and a run
# that lands on the slower one would otherwise weigh as heavily as a slower program.
set -euo pipefail
build=${1:-build}
runs=${RUNS:-9}
work=$(mktemp -d)
trap 'kill "${sim:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/src/cli/kelvo-cli" simulate --records 20000 --baud 0 >"$work/sim" 2>/dev/null &
sim=$!
sleep 0.5
"$build/src/cli/kelvo-cli" download --port "$(head -n 1 "$work/sim")" -o "$work/full.CRec" --yes --no-archive >/dev/null 2>&1

cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')  # the first CPU this script may use
measure() {  # prints "cpu_seconds peak_kb", from getrusage (microseconds, unlike time(1))
  taskset -c "$cpu" "$build/bench/rusage" "$@" || true
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for rows in 0 20000; do
  file=""
  [ "$rows" -eq 0 ] || file="$work/full.CRec"
  : >"$work/kelvo" && : >"$work/peer"
  for ((run = 0; run < runs; run++)); do
    measure "$build/src/app/kelvo" $file --screenshot "$work/shot.png" >>"$work/kelvo"
    measure "$build/bench/startup_peer" "$rows" "$work/peer.png" >>"$work/peer"
  done
  kc=$(cut -d' ' -f1 "$work/kelvo" | median) km=$(cut -d' ' -f2 "$work/kelvo" | median)
  pc=$(cut -d' ' -f1 "$work/peer" | median) pm=$(cut -d' ' -f2 "$work/peer" | median)
  # Each run's CPU against the peer run right after it: the machine's speed drifts over a
  # minute, and a pair shares its moment.
  pairs=$(paste -d' ' "$work/kelvo" "$work/peer" | awk '{ print $1 / $3 }' | median)
  awk -v r="$rows" -v kc="$kc" -v km="$km" -v pc="$pc" -v pm="$pm" -v pr="$pairs" 'BEGIN {
    printf "%5d rows: kelvo %.4f s CPU, %d KB peak; bare Qt table %.4f s, %d KB; ratio CPU %.2f (of pairs %.2f), memory %.2f\n",
      r, kc, km, pc, pm, kc / pc, pr, km / pm }'
done

# The same first paints counted in instructions (callgrind), which no machine's drift moves.
# Goals: a full record file within 1.5x the bare table's instructions, the empty window 1.2x.
if command -v valgrind >/dev/null; then
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 |
      awk '/Collected/ { print $4 }'
  }
  for rows in 0 20000; do
    file=""
    [ "$rows" -eq 0 ] || file="$work/full.CRec"
    ki=$(instructions "$build/src/app/kelvo" $file --screenshot "$work/shot.png")
    pi=$(instructions "$build/bench/startup_peer" "$rows" "$work/peer.png")
    awk -v r="$rows" -v k="$ki" -v p="$pi" 'BEGIN {
      printf "%5d rows: kelvo %.1f M instructions, bare Qt table %.1f M; ratio %.2f\n",
        r, k / 1e6, p / 1e6, k / p }'
  done
fi
