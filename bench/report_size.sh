#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# The report's size for a full logger (20000 records): with its record table beside LibreOffice's
# PDF of the same table, and without it beside matplotlib's PDF of the same chart.
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'kill "${sim:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work"
cli="$build/src/cli/kelvo-cli"
"$cli" simulate --records 20000 --baud 0 >"$work/sim" 2>/dev/null &
sim=$!
sleep 0.5
"$cli" download --port "$(head -n 1 "$work/sim")" -o "$work/full.CRec" --yes --no-archive >/dev/null 2>&1
size() { stat -c %s "$1"; }

"$cli" report "$work/full.CRec" -o "$work/with.pdf" --with-records >/dev/null
"$cli" report "$work/full.CRec" -o "$work/without.pdf" >/dev/null
"$cli" show "$work/full.CRec" --format csv >"$work/records.csv"
# The record table as the report prints it: number, time, the four values and the alarm mark.
cut -d, -f1-7 "$work/records.csv" >"$work/table.csv"
soffice --headless --convert-to pdf --outdir "$work" "$work/table.csv" >/dev/null 2>&1
/usr/bin/python3 "$(dirname "$0")/report_size_peer.py" "$work/records.csv" "$work/chart.pdf"

with=$(size "$work/with.pdf") office=$(size "$work/table.pdf")
without=$(size "$work/without.pdf") chart=$(size "$work/chart.pdf")
echo "report with 20000 records: $with bytes; LibreOffice's PDF of the table: $office bytes"
awk -v a="$with" -v b="$office" 'BEGIN { printf "  ratio %.2f (goal: at most 1)\n", a / b }'
echo "report without records: $without bytes; matplotlib's PDF of the chart: $chart bytes"
awk -v a="$without" -v b="$chart" 'BEGIN { printf "  ratio %.2f (goal: at most 2)\n", a / b }'
