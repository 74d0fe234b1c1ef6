#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# The exports of a full logger (20000 records): peak memory of each format's whole export
# (kelvo-cli export), and the .xls writer's time beside xlwt's for the same cells. Medians.
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'kill "${sim:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
cli="$build/src/cli/kelvo-cli"
"$cli" simulate --records 20000 --baud 0 >"$work/sim" 2>/dev/null &
sim=$!
sleep 0.5
"$cli" download --port "$(head -n 1 "$work/sim")" -o "$work/full.CRec" --yes --no-archive >/dev/null 2>&1
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "peak memory of 'kelvo-cli export' (KB, median of $runs)"
for format in show xls xlsx csv txt; do
  : >"$work/peaks"
  for ((run = 0; run < runs; run++)); do
    if [ "$format" = show ]; then
      "$build/bench/rusage" "$cli" show "$work/full.CRec" | cut -d' ' -f2 >>"$work/peaks"
    else
      "$build/bench/rusage" "$cli" export "$work/full.CRec" -o "$work/out.$format" |
        cut -d' ' -f2 >>"$work/peaks"
    fi
  done
  printf '  %-5s %s\n' "$format" "$(median <"$work/peaks")"
done

"$cli" export "$work/full.CRec" -o "$work/full.txt" >/dev/null
ours=$("$build/bench/tables_bench" --benchmark_filter='BM_Export/xls$' \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | grep '_median' | cut -d, -f3)
theirs=$(/usr/bin/python3 "$(dirname "$0")/xlwt_peer.py" "$work/full.txt" "$work/peer.xls" "$runs")
echo ".xls writer, 20000 records (ms, median of $runs): ours $ours, xlwt $theirs"
awk -v o="$ours" -v t="$theirs" 'BEGIN { printf "  ratio %.3f\n", o / t }'
