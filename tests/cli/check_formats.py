#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelvo-cli's machine-readable output parsed back: JSON with json, CSV with csv, NDJSON line by
line and InfluxDB line protocol with a small parser of its own. The values are compared with the
table's own texts (from the text export), the times with the readings, and the line-protocol
times with Python's own time-zone conversion."""
import csv
import datetime
import io
import json
import os
import struct
import subprocess
import sys
import tempfile
import zoneinfo

CLI = sys.argv[1]
MAGIC = 0x20210713
KEYS = ["temperature", "humidity", "dew_point", "co2"]


def write_file(path, readings, alarm=1000, interval=60):
    data = struct.pack("<IIHHHI", MAGIC, 0, len(readings), alarm, interval, readings[0][0])
    for t, co2, temp, hum in readings:
        data += struct.pack("<iHHH", t, co2, temp, hum)
    with open(path, "wb") as out:
        out.write(data)


def run(*args, env, stdin=None, check=True):
    return subprocess.run(args, env=env, input=stdin, check=check, capture_output=True)


def iso(seconds):
    return (datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)).isoformat()


def split(text, separator, limit=-1):
    """Splits at separators not escaped with a backslash (the escapes are kept)."""
    parts, current, escaped = [], "", False
    for c in text:
        if c == separator and not escaped and limit != 0:
            parts.append(current)
            current = ""
            limit -= 1
            continue
        escaped = c == "\\" and not escaped
        current += c
    return parts + [current]


def parse_influx(line):
    """measurement,tag=v,... field=v,... [time] -> (measurement, tags, fields, time)."""
    head, fields, *stamp = split(line, " ")
    measurement, *tags = split(head, ",")
    values = {}
    for field in split(fields, ","):
        key, value = split(field, "=", 1)
        if value.endswith("i"):
            values[key] = int(value[:-1])
        elif value in ("true", "false"):
            values[key] = value == "true"
        elif value.startswith('"'):
            values[key] = value[1:-1]
        else:
            values[key] = float(value)
    return (measurement, dict(split(t, "=", 1) for t in tags), values,
            int(stamp[0]) if stamp else None)


def main():
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(tmp, "config"), LANG="C.UTF-8",
                   LC_ALL="C.UTF-8")
        t0 = 1774746000  # 2026-03-29 01:00:00 on the logger's clock: Berlin skips 02:00-03:00
        readings = [(t0 + 900 * i, 700 + 150 * (i % 5), 2000 + 37 * i, 0 if i == 3 else 4500 + i)
                    for i in range(12)]
        record = os.path.join(tmp, "lab 3.CRec")
        write_file(record, readings)
        text = os.path.join(tmp, "table.txt")
        run(CLI, "export", record, "-o", text, "--quiet", env=env)
        with open(text, encoding="utf-16") as table:
            lines = table.read().splitlines()
        start = next(i for i, line in enumerate(lines) if line.startswith('"Record"'))
        cells = [line.split(",") for line in lines[start + 1:]]

        def check_rows(rows, form):
            expect(len(rows) == len(readings), f"{form}: {len(rows)} rows")
            for row, cell, reading in zip(rows, cells, readings):
                expect(int(row["record"]) == int(cell[0]), f"{form}: record {row}")
                expect(row["time"] == iso(reading[0]), f"{form}: time {row['time']}")
                for key, text_value in zip(KEYS, cell[2:6]):
                    value = row[key]
                    if text_value == "":
                        expect(value in (None, ""), f"{form}: {key} should be empty: {value!r}")
                    else:
                        expect(float(value) == float(text_value), f"{form}: {key} {value}")
                alarm = row["alarm"] in (True, "true")
                expect(alarm == (cell[6] == "***"), f"{form}: alarm {row['alarm']}")

        document = json.loads(run(CLI, "show", record, "--format", "json", env=env).stdout)
        expect(document["summary"]["total_records"] == len(readings), "json: summary")
        expect(document["summary"]["start_time"] == iso(t0), "json: start time")
        expect(document["logger"] == "lab 3", "json: logger name")
        check_rows(document["records"], "json")
        ndjson = run(CLI, "show", record, "--format=ndjson", env=env).stdout.decode()
        check_rows([json.loads(line) for line in ndjson.splitlines()], "ndjson")
        table_csv = run(CLI, "show", "--format", "csv", "--", record, env=env).stdout.decode()
        check_rows(list(csv.DictReader(io.StringIO(table_csv))), "csv")
        with open(record, "rb") as source:
            piped = run(CLI, "show", "-", "--format", "ndjson", env=env, stdin=source.read())
        expect(piped.stdout.decode() == ndjson, "'-' reads the same records from standard input")

        # Line protocol: a logger clock that kept +01:00 through the spring change has times that
        # Berlin skips. Under that zone they are refused, naming the time; under the clock's
        # own offset every record is its own instant.
        gap = run(CLI, "show", record, "--format", "influx", "--tz", "Europe/Berlin", env=env,
                  check=False)
        expect(gap.returncode == 1 and b"2026-03-29 02:00:00 does not exist" in gap.stderr
               and gap.stdout == b"", f"influx over a gap: {gap.stderr!r}")
        influx = run(CLI, "show", record, "--format", "influx", "--tz", "+01:00", env=env)
        points = [parse_influx(line) for line in influx.stdout.decode().splitlines()]
        expect(len(points) == len(readings), f"influx: {len(points)} points")
        expect(len({p[3] for p in points}) == len(points), "influx: one instant per record")
        for (measurement, tags, fields, stamp), cell, reading in zip(points, cells, readings):
            expect(measurement == "kelvo" and tags == {"logger": "lab\\ 3"}, f"influx: {tags}")
            expect(stamp == (reading[0] - 3600) * 10**9, f"influx: {iso(reading[0])} -> {stamp}")
            for key, text_value in zip(KEYS, cell[2:6]):
                expect((key not in fields) if text_value == "" else
                       fields[key] == float(text_value), f"influx: {key} {fields.get(key)}")
        offsets = json.loads(run(CLI, "show", record, "--format", "json", "--tz", "+01:00",
                                 env=env).stdout)
        expect(all(r["time"] == iso(w[0]) + "+01:00" for r, w in zip(offsets["records"], readings)),
               "json: times carry the offset")

        # A clock that follows Berlin through the autumn change gives 02:00-02:45 twice: the second
        # time is the later offset, and every instant comes back as it was.
        zone = zoneinfo.ZoneInfo("Europe/Berlin")
        instants = [1792882800 + 900 * i for i in range(16)]  # 2026-10-25 00:00 UTC on
        walls = []
        for instant in instants:
            local = datetime.datetime.fromtimestamp(instant, zone).replace(tzinfo=None)
            walls.append(int((local - datetime.datetime(1970, 1, 1)).total_seconds()))
        autumn = os.path.join(tmp, "autumn.CRec")
        write_file(autumn, [(w, 800, 2000, 5000) for w in walls])
        stamps = [parse_influx(line)[3] for line in run(
            CLI, "show", autumn, "--format", "influx", "--tz", "Europe/Berlin",
            env=env).stdout.decode().splitlines()]
        expect(stamps == [i * 10**9 for i in instants], f"autumn: {stamps}")
        # The archive places the same readings on the same instants once it keeps the logger's
        # zone, set before the download or after it, in every form; another zone for one command
        # is refused, the same zone spelled otherwise is taken.
        shown = json.loads(run(CLI, "show", autumn, "--format", "json", "--tz", "Europe/Berlin",
                               env=env).stdout)["records"]
        for order in ("zone first", "zone after"):
            zoned = dict(env, KELVO_ARCHIVE=os.path.join(tmp, order + ".sqlite"))
            steps = [(CLI, "archive", "zone", "--logger", "autumn", "--tz", "Europe/Berlin"),
                     (CLI, "archive", "add", autumn, "-q")]
            for step in steps if order == "zone first" else reversed(steps):
                run(*step, env=zoned)
            kept = [parse_influx(line)[3] for line in run(
                CLI, "archive", "export", "--logger", "autumn", "-o", "-", "--format", "influx",
                env=zoned).stdout.decode().splitlines()]
            expect(kept == [i * 10**9 for i in instants], f"archive, {order}: {kept}")
            rows = json.loads(run(CLI, "archive", "export", "--logger", "autumn", "-o", "-",
                                  "--format", "json", env=zoned).stdout)
            expect([r["time"] for r in rows] == [r["time"] for r in shown],
                   f"archive json, {order}: {[r['time'] for r in rows]}")
            other = run(CLI, "archive", "export", "--logger", "autumn", "-o", "-", "--format",
                        "json", "--tz", "+01:00", env=zoned, check=False)
            expect(other.returncode == 2 and b"archive zone" in other.stderr,
                   f"another zone: {other.returncode} {other.stderr!r}")
            same = run(CLI, "archive", "export", "--logger", "autumn", "-o", "-", "--format",
                       "json", "--tz", "Europe/Berlin", env=zoned, check=False)
            expect(same.returncode == 0 and json.loads(same.stdout) == rows, "the same zone")

        # The alarm records alone keep the instants the whole download gives them: the second
        # 02:00 is still the later offset when the first is left out.
        alarmed = os.path.join(tmp, "autumn alarms.CRec")
        write_file(alarmed, [(w, 1500 if i in (9, 10) else 800, 2000, 5000)
                             for i, w in enumerate(walls)])
        shown = json.loads(run(CLI, "show", alarmed, "--format", "json", "--tz", "Europe/Berlin",
                               "--alarms", env=env).stdout)["records"]
        expect([r["time"] for r in shown] == [iso(walls[9]) + "+01:00", iso(walls[10]) + "+01:00"],
               f"alarm rows of the autumn hour: {[r['time'] for r in shown]}")

        # Statistics give a minimum, maximum or event in the repeated hour's second run the offset
        # of that run, in every form, from a file and from the archive.
        warm = os.path.join(tmp, "autumn warm.CRec")
        write_file(warm, [(w, 1500 if i in (9, 10) else 800, 2500 if i == 10 else 2000, 5000)
                          for i, w in enumerate(walls)])
        second = iso(walls[10]) + "+01:00"
        first_above = iso(walls[9]) + "+01:00"
        zoned = dict(env, KELVO_ARCHIVE=os.path.join(tmp, "warm.sqlite"))
        run(CLI, "archive", "zone", "--logger", "autumn warm", "--tz", "Europe/Berlin", env=zoned)
        run(CLI, "archive", "add", warm, "-q", env=zoned)
        for source, command in (("file", [CLI, "stats", warm, "--tz", "Europe/Berlin"]),
                                ("archive", [CLI, "archive", "stats", "--logger", "autumn warm"])):
            got = json.loads(run(*command, "--format", "json", env=zoned).stdout)
            expect(got["channels"]["temperature"]["max_time"] == second,
                   f"{source} json max: {got['channels']['temperature']['max_time']}")
            level = next(t for t in got["thresholds"] if t["ppm"] == 1000)
            expect(level["longest_start"] == first_above, f"{source} json event: {level}")
            nd = [json.loads(line) for line in
                  run(*command, "--format", "ndjson", env=zoned).stdout.decode().splitlines()]
            row = next(r for r in nd if r["kind"] == "channel" and r["name"] == "temperature")
            expect(row["max_time"] == second, f"{source} ndjson max: {row['max_time']}")

        # One instant per reading, whatever the spelling of the zone, across both changes in both
        # hemispheres, for a clock that follows its zone and for one that keeps its offset: from
        # the file (show) and from the archive (its zone set, then export), in line protocol.
        changes = [("Europe/Berlin", 1774746000 - 7200, 1792890000 - 7200),
                   ("America/New_York", 1772953200 - 7200, 1793512800 - 7200),
                   ("Australia/Sydney", 1775318400 - 7200, 1791043200 - 7200)]
        fixed = [("+01:00", 3600), ("+0100", 3600), ("+1", 3600), ("-05:30", -19800),
                 ("-0530", -19800), ("Z", 0), ("UTC", 0)]
        cases = []
        for name, spring, autumn in changes:
            for start in (spring, autumn):
                instants = [start + 900 * i for i in range(16)]
                tz = zoneinfo.ZoneInfo(name)
                walls = [int((datetime.datetime.fromtimestamp(t, tz).replace(tzinfo=None)
                              - datetime.datetime(1970, 1, 1)).total_seconds()) for t in instants]
                cases.append((name, instants, walls))
        for spelling, offset in fixed:
            instants = [1792890000 - 7200 + 900 * i for i in range(16)]
            cases.append((spelling, instants, [t + offset for t in instants]))
        for n, (spelling, instants, walls) in enumerate(cases):
            path = os.path.join(tmp, f"placed {n}.CRec")
            write_file(path, [(w, 800 + i, 2000, 5000) for i, w in enumerate(walls)], interval=900)
            from_file = [parse_influx(line)[3] // 10**9 for line in run(
                CLI, "show", path, "--format", "influx", "--tz", spelling,
                env=env).stdout.decode().splitlines()]
            placed = dict(env, KELVO_ARCHIVE=os.path.join(tmp, f"placed {n}.sqlite"))
            run(CLI, "archive", "zone", "--logger", "l", "--tz", spelling, env=placed)
            run(CLI, "archive", "add", path, "--logger", "l", "-q", env=placed)
            from_archive = [parse_influx(line)[3] // 10**9 for line in run(
                CLI, "archive", "export", "--logger", "l", "-o", "-", "--format", "influx",
                env=placed).stdout.decode().splitlines()]
            expect(from_file == instants and from_archive == instants,
                   f"{spelling} from {instants[0]}: file {from_file[:3]}..., "
                   f"archive {from_archive[:3]}...")

        # A clock that kept +01:00 through Berlin's spring change: the file's times the zone skips
        # are refused, the archive places them at the offset before the change (which is the
        # clock's own) and says so. (Its later times the zone reads otherwise: such a clock wants
        # its offset as its zone, which the table above covers.)
        instants = [1774746000 - 3600 + 900 * i for i in range(12)]
        kept = os.path.join(tmp, "kept offset.CRec")
        write_file(kept, [(t + 3600, 800, 2000, 5000) for t in instants], interval=900)
        refused = run(CLI, "show", kept, "--format", "influx", "--tz", "Europe/Berlin", env=env,
                      check=False)
        expect(refused.returncode == 1 and b"does not exist" in refused.stderr, "spring refused")
        placed = dict(env, KELVO_ARCHIVE=os.path.join(tmp, "kept.sqlite"))
        run(CLI, "archive", "zone", "--logger", "k", "--tz", "Europe/Berlin", env=placed)
        added = run(CLI, "archive", "add", kept, "--logger", "k", "-q", env=placed)
        expect(b"4 records at times the zone of 'k' skips" in added.stderr, f"{added.stderr!r}")
        stamps = [parse_influx(line)[3] // 10**9 for line in run(
            CLI, "archive", "export", "--logger", "k", "-o", "-", "--format", "influx",
            env=placed).stdout.decode().splitlines()]
        expect(stamps[:8] == instants[:8], f"kept offset in the archive: {stamps[:8]}")

        # Two records on one instant (the clock set back) are refused the same way in every form,
        # naming the time and how to get the wall-clock times; without --tz every row is written.
        back = os.path.join(tmp, "set back.CRec")
        write_file(back, [(t0 - 86400 + s, 800, 2000, 5000) for s in (0, 1800, 3600, 1800, 3600)])
        for form in ("json", "ndjson", "csv", "influx"):
            twice = run(CLI, "show", back, "--format", form, "--tz", "+02:00", env=env, check=False)
            expect(twice.returncode == 1 and twice.stdout in (b"", b"[") and
                   b"appears twice" in twice.stderr and b"wall clock" in twice.stderr,
                   f"{form}: a shared instant {twice.returncode} {twice.stdout!r} {twice.stderr!r}")
            if form != "influx":
                plain = run(CLI, "show", back, "--format", form, env=env).stdout.decode()
                expect(plain.count(iso(t0 - 86400 + 1800)) == 2, f"{form}: wall clock rows")
        refused = run(CLI, "show", record, "--format", "influx", env=env, check=False)
        expect(refused.returncode == 2 and b"--tz" in refused.stderr, "influx needs --tz")
        refused = run(CLI, "show", record, "--format", "influx", "--tz", "Mars/Olympus", env=env,
                      check=False)
        expect(refused.returncode == 2, "an unknown zone is refused")

        # A dew point just below zero is "-0.00" in the record table; the machine forms give the
        # number, 0.00, as the server's view does.
        chilly = os.path.join(tmp, "chilly.CRec")
        write_file(chilly, [(t0, 800, 501, 6995)])
        table = run(CLI, "show", chilly, env=env).stdout.decode()
        expect("-0.00" in table, f"the table keeps its text: {table!r}")
        for form in ("json", "csv", "ndjson"):
            out = run(CLI, "show", chilly, "--format", form, env=env).stdout.decode()
            expect("-0.00" not in out and "0.00" in out, f"{form}: {out!r}")

        # stats: every form says what the JSON says.
        stats = json.loads(run(CLI, "stats", record, "--format", "json", env=env).stdout)
        rows = list(csv.DictReader(io.StringIO(
            run(CLI, "stats", record, "--format", "csv", env=env).stdout.decode())))
        nd = [json.loads(line) for line in
              run(CLI, "stats", record, "--format", "ndjson", env=env).stdout.decode().splitlines()]
        for key in KEYS:
            channel = stats["channels"][key]
            from_csv = next(r for r in rows if r["kind"] == "channel" and r["name"] == key)
            from_nd = next(r for r in nd if r["kind"] == "channel" and r["name"] == key)
            expect(int(from_csv["count"]) == channel["count"] == from_nd["count"], f"stats {key}")
            expect(float(from_csv["mean"]) == channel["mean"] == from_nd["mean"], f"stats {key}")
            expect(from_csv["max_time"] == channel["max_time"] == from_nd["max_time"], key)
        levels = [r for r in nd if r["kind"] == "threshold"]
        expect([r["ppm"] for r in levels] == [t["ppm"] for t in stats["thresholds"]], "levels")
        expect([r["seconds_above"] for r in levels] ==
               [t["seconds_above"] for t in stats["thresholds"]], "seconds above")
        line = run(CLI, "stats", record, "--format", "influx", "--tz", "UTC", env=env)
        _, tags, fields, stamp = parse_influx(line.stdout.decode().strip())
        expect(fields["temperature_mean"] == stats["channels"]["temperature"]["mean"], "influx mean")
        expect(stamp == readings[-1][0] * 10**9, "stats point at the last record, in UTC")

        # The archive gives the same statistics for the same records, in every form.
        archived = dict(env, KELVO_ARCHIVE=os.path.join(tmp, "archive.sqlite"))
        run(CLI, "archive", "add", record, "-q", env=archived)
        for form in ("json", "csv", "ndjson"):
            direct = run(CLI, "stats", record, "--format", form, env=env).stdout
            kept = run(CLI, "archive", "stats", "--logger", "lab 3", "--format", form,
                       env=archived).stdout
            expect(direct == kept, f"archive stats --format {form} differs from stats")

        # Exports to standard output: the file's bytes without its byte-order mark, which is for
        # spreadsheets opening a file and never goes down a pipe; binary forms refused.
        out_csv = os.path.join(tmp, "out.csv")
        run(CLI, "export", record, "-o", out_csv, "--quiet", env=env)
        piped = run(CLI, "export", record, "-o", "-", "--format", "csv", env=env).stdout
        with open(out_csv, "rb") as written:
            file_bytes = written.read()
            expect(file_bytes.startswith(b"\xef\xbb\xbf"), "the CSV file starts with a byte-order mark")
            expect(piped == file_bytes[3:], "export -o - writes the CSV file's bytes, no byte-order mark")
        for binary in ("xls", "xlsx"):
            refused = run(CLI, "export", record, "-o", "-", "--format", binary, env=env,
                          check=False)
            expect(refused.returncode == 2 and b"binary" in refused.stderr, f"-o - {binary}")
        quiet = run(CLI, "export", record, "-o", out_csv, "-q", env=env)
        expect(quiet.stdout == b"" and quiet.stderr == b"", "--quiet says nothing")

        # A logger and the port list.
        sim = subprocess.Popen([CLI, "simulate", "--records", "30"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            device = sim.stdout.readline().strip()
            info = json.loads(run(CLI, "info", "--port", device, "--format", "json",
                                  env=env).stdout)
            expect(info["total_records"] == 30 and info["port"] == device, f"info {info}")
            ports = json.loads(run(CLI, "ports", "--format", "json",
                                   env=dict(env, KELVO_PORTS=device)).stdout)
            expect(any(p["device"] == device for p in ports), f"ports {ports}")
        finally:
            sim.terminate()
            sim.wait()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
