#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# The JSON export of a full logger (20000 records) beside pandas' to_json of the same rows, both
# in-process, medians: into a file (ours kept safe: written beside, flushed to disk, renamed) and
# the text alone (ours to /dev/null, pandas' to a string).
set -euo pipefail
build=${1:-build}
runs=${RUNS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
median() {
  "$build/bench/tables_bench" --benchmark_filter="$1" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    grep '_median' | cut -d, -f3
}
file=$(median 'BM_ExportRows/json$')
text=$(median 'BM_RowsToNowhere$')
# The peer reads the rows we wrote, so both write the same records.
"$build/src/cli/kelvo-cli" simulate --records 20000 --baud 0 >"$work/sim" 2>/dev/null &
sim=$!
sleep 0.5
"$build/src/cli/kelvo-cli" download --port "$(head -n 1 "$work/sim")" -o "$work/full.CRec" --yes \
  --no-archive >/dev/null 2>&1
kill "$sim" 2>/dev/null || true
"$build/src/cli/kelvo-cli" export "$work/full.CRec" -q -o "$work/full.json"
read -r peerFile peerText < <(/usr/bin/python3 "$(dirname "$0")/json_peer.py" "$work/full.json" \
  "$work/peer.json" "$runs")
echo "JSON export, 20000 records (ms, median of $runs):"
awk -v o="$file" -v t="$peerFile" 'BEGIN { printf "  into a file: ours %.2f, pandas %.2f, ratio %.2f\n", o, t, o / t }'
awk -v o="$text" -v t="$peerText" 'BEGIN { printf "  the text:    ours %.2f, pandas %.2f, ratio %.2f\n", o, t, o / t }'
