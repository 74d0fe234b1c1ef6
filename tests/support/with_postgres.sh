#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command beside a PostgreSQL server of its own: a cluster in a temporary folder that
# listens only on a socket there, run as an ordinary user (the server refuses root). The command
# finds it through KELVO_TEST_PG_HOST and KELVO_TEST_PG_PORT (role "kelvo", trusted).
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
work=$(mktemp -d)
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$work"
  as_user=(runuser -u nobody --)
fi
stop() {
  "${as_user[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
"${as_user[@]}" "$bin/initdb" -D "$work/data" -A trust -U kelvo --no-sync >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log" >&2; exit 1; }
port=$((20000 + RANDOM % 20000))
"${as_user[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
  -o "-k $work -c listen_addresses= -p $port -c fsync=off" start >/dev/null ||
  { cat "$work/server.log" >&2; exit 1; }
export KELVO_TEST_PG_HOST=$work KELVO_TEST_PG_PORT=$port
"$@"
