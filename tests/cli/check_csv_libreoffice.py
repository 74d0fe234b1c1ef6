#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""The CSV export opened by LibreOffice under an English and a German locale, with the import
settings a user gets by default (comma, semicolon and tab as separators; the locale's numbers):
every row in the right columns, numbers as numbers equal to the table's texts."""
import os
import struct
import subprocess
import sys
import tempfile

import openpyxl

CLI = sys.argv[1]
MAGIC = 0x20210713
# LibreOffice's own defaults for its text import dialog, UTF-8, from the first line.
IMPORT = "CSV:44/59/9,34,76,1,,0,false,false"


def write_file(path, readings, alarm=1000, interval=60):
    data = struct.pack("<IIHHHI", MAGIC, 0, len(readings), alarm, interval, readings[0][0])
    for t, co2, temp, hum in readings:
        data += struct.pack("<iHHH", t, co2, temp, hum)
    with open(path, "wb") as out:
        out.write(data)


def run(args, env):
    return subprocess.run(args, env=env, check=True, capture_output=True, text=True).stdout


def table_rows(text_export):
    """The record table's cell texts, from the text export (unquoted cells after the titles)."""
    with open(text_export, encoding="utf-16") as text:
        lines = text.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith('"Record"'))
    return [line.split(",") for line in lines[start + 1:]]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        record = os.path.join(tmp, "run.CRec")
        t0 = 1767600000  # 2026-01-05 08:00:00 on the logger's clock
        # A cold reading, a dry one (no dew point) and two alarms.
        write_file(record, [(t0, 420, 2210, 4379), (t0 + 60, 1250, 512, 8012),
                            (t0 + 120, 1600, 1999, 0), (t0 + 180, 999, 3550, 9999)])
        for lang, mark in (("en_US.UTF-8", "."), ("de_DE.UTF-8", ",")):
            env = dict(os.environ, LANG=lang, LC_ALL=lang, HOME=tmp,
                       XDG_CONFIG_HOME=os.path.join(tmp, "config"))
            text = os.path.join(tmp, f"run-{lang[:2]}.txt")
            run([CLI, "export", record, "-o", text], env)
            rows = table_rows(text)
            csv = os.path.join(tmp, f"run-{lang[:2]}.csv")
            run([CLI, "export", record, "-o", csv], env)
            profile = "file://" + os.path.join(tmp, "lo-" + lang[:2])
            out = os.path.join(tmp, "out-" + lang[:2])
            run(["soffice", "--headless", f"-env:UserInstallation={profile}",
                 f"--infilter={IMPORT}", "--convert-to", "xlsx", "--outdir", out, csv], env)
            book = openpyxl.load_workbook(os.path.join(out, f"run-{lang[:2]}.xlsx"))
            got = [list(r) for r in book.active.iter_rows(values_only=True)]
            if got[0][:2] != ["Record", "Time (logger clock)"] or len(got[0]) != 7:
                failures.append(f"{lang}: titles {got[0]}")
            if len(got) != len(rows) + 1:
                failures.append(f"{lang}: {len(got) - 1} rows, not {len(rows)}")
            for want, have in zip(rows, got[1:]):
                numbers = [want[0]] + want[2:6]
                expected = [float(x) if x else None for x in numbers]
                actual = [have[0]] + list(have[2:6])
                if any(not isinstance(a, (int, float))
                       for a, e in zip(actual, expected) if e is not None):
                    failures.append(f"{lang}: not numbers {have}")
                elif actual != expected:
                    failures.append(f"{lang}: {have} against {want}")
                day, month, year = want[1][:8].split("/")
                if have[1] != f"20{year}-{month}-{day}{want[1][8:]}":
                    failures.append(f"{lang}: time {have[1]!r} against {want[1]!r}")
                alarm = want[6] or None
                if have[6] != alarm:
                    failures.append(f"{lang}: alarm {have[6]!r} against {alarm!r}")
            with open(csv, "rb") as raw:
                first = raw.readline()
            if not first.startswith(b"\xef\xbb\xbfRecord" + (b";" if mark == "," else b",")):
                failures.append(f"{lang}: first line {first!r}")
        # RFC 4180 whatever the locale.
        env = dict(os.environ, LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8",
                   XDG_CONFIG_HOME=os.path.join(tmp, "config"))
        forced = os.path.join(tmp, "forced.csv")
        run([CLI, "export", record, "-o", forced, "--csv", "rfc4180"], env)
        with open(forced, "rb") as raw:
            second = raw.read().split(b"\r\n")[1]
        if second != b"1,2026-01-05 08:00:00,22.10,43.79,9.21,420,":
            failures.append(f"rfc4180: {second!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
