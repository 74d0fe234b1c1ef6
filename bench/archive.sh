#!/usr/bin/env bash
# The record archive at scale, beside the sqlite3 shell in the same run: 1 000 000 records
# (50 downloads of 20000) imported by 'kelvo-cli archive add' against the shell importing the
# same rows from CSV into a table of the same shape and key; then a 20000-record span query.
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
cli="$build/src/cli/kelvo-cli"

# 50 downloads of one logger, one after another in time: record files and the same rows as CSV.
/usr/bin/python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
t0 = 1767600000
with open(f"{work}/rows.csv", "w") as rows:
    for d in range(50):
        data = struct.pack("<IIHHHI", 0x20210713, 0, 20000, 1000, 60, t0 + d * 1200000)
        for i in range(20000):
            t = t0 + d * 1200000 + 60 * i
            co2, temp, hum = 400 + (i * 7) % 900, 1900 + (i * 13) % 700, 3500 + (i * 17) % 3000
            data += struct.pack("<iHHH", t, co2, temp, hum)
            rows.write(f"1,{t},{co2},{temp},{hum}\n")
        with open(f"{work}/d{d:02}.CRec", "wb") as out:
            out.write(data)
PY

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }
ours=$(KELVO_ARCHIVE="$work/ours.sqlite" seconds "$cli" archive add "$work"/d*.CRec --logger lab -q)
theirs=$(seconds sqlite3 "$work/peer.sqlite" \
  "PRAGMA journal_mode=WAL;" \
  "CREATE TABLE records(logger_id INTEGER NOT NULL, time INTEGER NOT NULL, co2 INTEGER NOT NULL, temperature INTEGER NOT NULL, humidity INTEGER NOT NULL, PRIMARY KEY(logger_id, time)) WITHOUT ROWID;" \
  ".mode csv" ".import $work/rows.csv records")
echo "import of 1 000 000 records (s): kelvo-cli archive add $ours, sqlite3 .import $theirs"
awk -v o="$ours" -v t="$theirs" 'BEGIN { printf "  ratio %.2f\n", o / t }'

span() {
  KELVO_ARCHIVE="$work/ours.sqlite" "$cli" archive export --logger lab \
    --from "2026-03-01 00:00:00" --to "2026-03-14 21:19:00" -o "$work/span.CRec"
}
span
best=$( { for run in 1 2 3 4 5; do seconds bash -c "$(declare -f span); work=$work cli=$cli span"; done; } | sort -n | head -n 1)
echo "20000-record span query, exported as a record file (s, best of 5 whole runs): $best"

# The same downloads into PostgreSQL (COPY) against psql's \copy of the same rows, on a server of
# this run's own.
"$(dirname "$0")/../tests/support/with_postgres.sh" bash -c '
  set -euo pipefail
  work=$1 cli=$2
  psql="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)/psql"
  base="postgresql://kelvo@/postgres?host=$KELVO_TEST_PG_HOST&port=$KELVO_TEST_PG_PORT"
  "$psql" -q "$base" -c "CREATE DATABASE ours" -c "CREATE DATABASE peer"
  ours_uri=${base/\/postgres?/\/ours?} peer_uri=${base/\/postgres?/\/peer?}
  "$psql" -q "$peer_uri" -c "CREATE TABLE records(logger_id bigint NOT NULL, time bigint NOT NULL,
    co2 integer NOT NULL, temperature integer NOT NULL, humidity integer NOT NULL,
    PRIMARY KEY(logger_id, time))"
  ours=$( { /usr/bin/time -f %e env KELVO_ARCHIVE="$ours_uri" "$cli" archive add "$work"/d*.CRec \
    --logger lab -q >/dev/null; } 2>&1 | tail -n 1)
  theirs=$( { /usr/bin/time -f %e "$psql" -q "$peer_uri" \
    -c "\copy records FROM '"'"'$work/rows.csv'"'"' WITH (FORMAT csv)" >/dev/null; } 2>&1 | tail -n 1)
  echo "PostgreSQL import of 1 000 000 records (s): kelvo-cli archive add $ours, psql \\copy $theirs"
  awk -v o="$ours" -v t="$theirs" "BEGIN { printf \"  ratio %.2f\\n\", o / t }"
' bash "$work" "$cli"
