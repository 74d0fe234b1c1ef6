#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# The assessment's cost: in process beside the statistics (assess_bench, 20000 records and a
# year of minutes) and beside numpy/pandas computing the same figures (assess_peer.py); then a
# year of one-minute history (525600 records in 27 downloads) assessed from the archive by
# 'kelvo-cli archive assess', CPU time of the whole command. Goals: an assessment of 20000 records
# costs at most the statistics' own cost again; a year within 1 s of CPU.
set -euo pipefail
build=${1:-build}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" KELVO_ARCHIVE="$work/year.sqlite"
cli="$(realpath "$build/src/cli/kelvo-cli")"

"$build/bench/assess_bench" --benchmark_min_time=0.5
/usr/bin/python3 "$here/assess_peer.py"

/usr/bin/python3 - "$work" <<'PY'
import math, struct, sys
work, start, left = sys.argv[1], 1704067200, 525600  # 2024-01-01, a year of minutes
d = 0
while left:
    n = min(20000, left)
    t0 = start + 60 * (525600 - left)
    data = struct.pack("<IIHHHI", 0x20210713, 1767000000 + d, n, 1000, 60, t0)
    for i in range(n):
        k = 525600 - left + i
        minute, day = k % 1440, (k // 1440 + 1) % 7  # 2024-01-01 is a Monday
        co2 = 1100 + 500 * math.sin(k / 37) if day < 5 and 540 <= minute < 930 else 450 + (k * 7919) % 40
        data += struct.pack("<iHHH", t0 + 60 * i, round(co2), 2000 + (k * 13) % 400, 4000 + (k * 17) % 2000)
    open(f"{work}/y{d:02}.CRec", "wb").write(data)
    left -= n
    d += 1
PY
"$cli" archive add "$work"/y*.CRec --logger year -q
for profile in classroom office cold-chain room-temperature collection grow-room; do
  cpu=$(/usr/bin/time -f "%U %S" "$cli" archive assess --logger year --profile "$profile" \
          --format json 2>&1 >/dev/null | tail -n 1 | awk '{ print $1 + $2 }')
  echo "archive assess of a year ($profile): $cpu s CPU (goal 1 s)"
done
