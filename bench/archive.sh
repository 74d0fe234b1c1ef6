#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# The record archive at scale, beside the sqlite3 shell and psql in the same run: 2 000 000
# records (100 loggers x one download of 20000) added by 'kelvo-cli archive add' against the
# shell importing the same rows from CSV into a table of the same key; then listing, the export
# and statistics of one logger, and pushes to PostgreSQL beside psql's \copy of the same rows.
# Goals: add within 1.2x sqlite3 .import; list under 30 ms; a push with nothing new under 0.1 s.
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
cli="$(realpath "$build/src/cli/kelvo-cli")"

/usr/bin/python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
t0 = 1767600000
with open(f"{work}/rows.csv", "w") as rows:
    for d in range(100):
        data = struct.pack("<IIHHHI", 0x20210713, 1767000000 + d, 20000, 1000, 60, t0)
        for i in range(20000):
            t = t0 + 60 * i
            co2, temp, hum = 400 + (i * 7 + d) % 900, 1900 + (i * 13) % 700, 3500 + (i * 17) % 3000
            data += struct.pack("<iHHH", t, co2, temp, hum)
            rows.write(f"{d + 1},{t},{co2},{temp},{hum}\n")
        with open(f"{work}/l{d:02}.CRec", "wb") as out:
            out.write(data)
PY

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }
ratio() { awk -v o="$1" -v t="$2" 'BEGIN { printf "  ratio %.2f\n", o / t }'; }
best() {  # the best of five runs of a command, in seconds
  for run in 1 2 3 4 5; do seconds "$@"; done | sort -n | head -n 1
}
export KELVO_ARCHIVE="$work/ours.sqlite"
ours=$(seconds "$cli" archive add "$work"/l*.CRec -q)
theirs=$(seconds sqlite3 "$work/peer.sqlite" \
  "PRAGMA journal_mode=WAL;" \
  "CREATE TABLE records(logger_id INTEGER NOT NULL, time INTEGER NOT NULL, co2 INTEGER NOT NULL, temperature INTEGER NOT NULL, humidity INTEGER NOT NULL, PRIMARY KEY(logger_id, time)) WITHOUT ROWID;" \
  ".mode csv" ".import $work/rows.csv records")
echo "add 2 000 000 records, 100 loggers (s): kelvo-cli archive add $ours, sqlite3 .import $theirs"
ratio "$ours" "$theirs"

# Whole commands, so the process start is in them: '--version' is what starting alone costs.
start=$(best "$cli" --version)
list=$(best "$cli" archive list)
echo "archive list (s, best of 5): $list, of which the start of kelvo-cli $start"
peer=$(best sqlite3 "$work/peer.sqlite" "SELECT logger_id, MIN(time), MAX(time), COUNT(*) FROM records GROUP BY logger_id")
echo "  the same figures counted by sqlite3 over the rows: $peer"
# Short commands in milliseconds: the best of 20 runs, timed by the wall clock around each.
best_ms() {
  /usr/bin/python3 -c 'import subprocess, sys, time
runs = []
for _ in range(20):
    t = time.perf_counter()
    subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
    runs.append((time.perf_counter() - t) * 1000)
print(f"{min(runs):.1f}")' "$@"
}
ours=$(best_ms "$cli" archive export --logger l42 -o "$work/l42.csv")
theirs=$(best_ms sqlite3 -csv "$work/peer.sqlite" "SELECT * FROM records WHERE logger_id = 43 ORDER BY time")
echo "export of one logger to CSV (ms, best of 20): kelvo-cli $ours, sqlite3 -csv $theirs"
ratio "$ours" "$theirs"
echo "statistics of one logger (s, best of 5): $(best "$cli" archive stats --logger l42 --format json)"

# Pushes to a PostgreSQL server of this run's own, beside psql's \copy of the same rows.
"$(dirname "$0")/../tests/support/with_postgres.sh" bash -c '
  set -euo pipefail
  work=$1 cli=$2
  psql="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)/psql"
  base="postgresql://kelvo@/postgres?host=$KELVO_TEST_PG_HOST&port=$KELVO_TEST_PG_PORT"
  "$psql" -q "$base" -c "CREATE DATABASE ours" -c "CREATE DATABASE peer"
  export KELVO_PUSH_TO=${base/\/postgres?/\/ours?}
  peer_uri=${base/\/postgres?/\/peer?}
  "$psql" -q "$peer_uri" -c "CREATE TABLE records(logger_id bigint NOT NULL, time bigint NOT NULL,
    co2 integer NOT NULL, temperature integer NOT NULL, humidity integer NOT NULL,
    PRIMARY KEY(logger_id, time))"
  t() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }
  first=$(t "$cli" archive push -q)
  theirs=$(t "$psql" -q "$peer_uri" -c "\copy records FROM '"'"'$work/rows.csv'"'"' WITH (FORMAT csv)")
  echo "first push of 2 000 000 records (s): kelvo-cli archive push $first, psql \\copy $theirs"
  awk -v o="$first" -v t="$theirs" "BEGIN { printf \"  ratio %.2f\\n\", o / t }"
  # The same rows into a table of the archive'"'"'s own shape (a reading'"'"'s place, instant,
  # rank, download, choice and whether it is shared; the key that keeps alternatives apart).
  "$psql" -q "$peer_uri" -c "CREATE TABLE readings(logger_id bigint NOT NULL, place bigint NOT NULL,
    time bigint NOT NULL, co2 integer NOT NULL, temperature integer NOT NULL, humidity integer
    NOT NULL, at bigint, rank bigint NOT NULL, import_id bigint NOT NULL, chosen boolean NOT NULL,
    shared boolean NOT NULL, PRIMARY KEY(logger_id, place, co2, temperature, humidity))"
  awk -F, "{ print \$1 \",\" \$2 \",\" \$2 \",\" \$3 \",\" \$4 \",\" \$5 \",,\" NR \",\" \$1 \",t,f\" }" \
    "$work/rows.csv" > "$work/shaped.csv"
  shaped=$(t "$psql" -q "$peer_uri" -c "\copy readings FROM '"'"'$work/shaped.csv'"'"' WITH (FORMAT csv)")
  echo "  psql \\copy into a table of the archive'"'"'s shape: $shaped"
  awk -v o="$first" -v t="$shaped" "BEGIN { printf \"  ratio %.2f\\n\", o / t }"
  again=$(for run in 1 2 3 4 5; do t "$cli" archive push -q; done | sort -n | head -n 1)
  echo "push with nothing new (s, best of 5): $again"
  # A dashboard'"'"'s filter on the instant beside one on the wall clock, with every logger'"'"'s zone
  # kept (its readings placed again on the server): the last two hours of each logger.
  for l in "$work"/l*.CRec; do
    KELVO_ARCHIVE=$KELVO_PUSH_TO "$cli" archive zone --logger "$(basename "$l" .CRec)" --tz +01:00
  done
  "$psql" -q "$KELVO_PUSH_TO" -c "ANALYZE readings"
  last=$((1767600000 + 60 * 19999))
  q() { "$psql" -X -q "$KELVO_PUSH_TO" -c "\timing on" -c "$1" | sed -n "s/^Time: \([0-9.]*\) ms.*/\1/p" | tail -n 1; }
  best_q() { for run in 1 2 3 4 5; do q "$1"; done | sort -n | head -n 1; }
  at=$(best_q "SELECT count(*) FROM kelvo_readings WHERE at > to_timestamp($((last - 3600 - 7200)))")
  wall=$(best_q "SELECT count(*) FROM kelvo_readings WHERE wall_clock > to_timestamp($((last - 7200))) AT TIME ZONE '"'"'UTC'"'"'")
  echo "filter of 2 000 000 readings by instant (ms, best of 5): at $at, wall_clock $wall"
  awk -v o="$at" -v t="$wall" "BEGIN { printf \"  ratio %.2f\\n\", o / t }"
' bash "$work" "$cli"
