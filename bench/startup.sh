#!/usr/bin/env bash
# Start-up to the first painted window, empty and with a full record file, as whole-process
# figures: wall time and peak memory of `kelvo --screenshot` (which exits once it has painted).
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'kill "${sim:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/src/cli/kelvo-cli" simulate --records 20000 --baud 0 >"$work/sim" 2>/dev/null &
sim=$!
sleep 0.5
"$build/src/cli/kelvo-cli" download --port "$(head -n 1 "$work/sim")" -o "$work/full.CRec" --yes >/dev/null 2>&1
for file in "" "$work/full.CRec"; do
  label=${file:+20000 records}
  label=${label:-empty}
  for run in 1 2 3; do
    /usr/bin/time -f "$label: %e s wall, %M KB peak" \
      "$build/src/app/kelvo" $file --screenshot "$work/shot.png" 2>&1 | grep peak
  done
done
