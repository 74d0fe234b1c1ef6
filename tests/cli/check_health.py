#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelvo-cli health against a model of its own: record files written here byte by byte with
faults of known size put in, the findings worked out here from the readings by the rules as
docs/profiles.md gives them, and the CLI's JSON compared with them."""
import json
import math
import os
import random
import subprocess
import sys
import tempfile

from record_files import f32, write_file

CLI = sys.argv[1]
MONDAY = 1767571200  # 2026-01-05 00:00:00
DAY = 86400


# The documented defaults; the profile used has no timetable, so unoccupied is 00:00 to 06:00.
RULES = dict(t_sensor=(-40, 85), t_possible=(-90, 100), co2_sensor=10000, co2_possible=100000,
             held=60, flat=120, spike=1000, spike_minutes=5, low=50, low_days=7, jump=50,
             clamp=400, clamp_minutes=240)
OUTDOOR = 420


def model(readings, interval):
    """The findings as (test, channel, flag, first, last, found) with records counted from 1."""
    n = len(readings)
    t = [r[0] for r in readings]
    co2 = [float(r[1]) for r in readings]
    temp = [f32(r[2] / 100.0) for r in readings]
    hum = [f32(r[3] / 100.0) for r in readings]
    out = []

    def gap(i):
        return t[i] <= t[i - 1] or (t[i] - t[i - 1]) > 1.5 * interval

    def per_record(channel, values, judge):
        i = 0
        while i < n:
            flag = judge(values[i])
            if flag is None:
                i += 1
                continue
            j, extreme = i, values[i]
            while j + 1 < n and judge(values[j + 1]) == flag:
                j += 1
                extreme = values[j] if abs(values[j]) > abs(extreme) else extreme
            out.append(("gross_range", channel, flag, i, j, extreme))
            i = j + 1

    def judge_t(v):
        if v < RULES["t_possible"][0] or v > RULES["t_possible"][1]:
            return "fail"
        if v < RULES["t_sensor"][0] or v > RULES["t_sensor"][1]:
            return "suspect"
        return None

    per_record("temperature", temp, judge_t)
    per_record("humidity", hum, lambda v: "fail" if v < 0 or v > 100 else None)
    per_record("co2", co2, lambda v: "fail" if v > RULES["co2_possible"] else
               ("suspect" if v > RULES["co2_sensor"] else None))

    def runs(values):
        first = 0
        for i in range(1, n + 1):
            if i < n and not gap(i) and values[i] == values[first]:
                continue
            yield first, i - 1
            first = i

    def minutes(a, b):
        return (t[b] - t[a]) / 60.0

    for a, b in runs(hum):
        if hum[a] in (0.0, 100.0) and minutes(a, b) >= RULES["held"]:
            out.append(("humidity_held", "humidity", "suspect", a, b, minutes(a, b)))
    for a, b in runs(co2):
        varies = any(temp[i] != temp[a] or hum[i] != hum[a] for i in range(a, b + 1))
        if minutes(a, b) >= RULES["flat"] and varies:
            out.append(("flat_line", "co2", "suspect", a, b, minutes(a, b)))
        if co2[a] == RULES["clamp"] and minutes(a, b) >= RULES["clamp_minutes"]:
            out.append(("co2_clamped", "co2", "suspect", a, b, minutes(a, b)))
    for i in range(1, n):
        if 0 < t[i] - t[i - 1] <= RULES["spike_minutes"] * 60 and \
                abs(co2[i] - co2[i - 1]) > RULES["spike"]:
            out.append(("spike", "co2", "suspect", i, i, co2[i] - co2[i - 1]))

    # Baselines: the lowest-ranked 5 % of the night hours' means, by nearest rank.
    days = {}
    for i in range(n):
        d = t[i] // DAY
        entry = days.setdefault(d, {"first": i, "last": i, "hours": {}})
        entry["first"], entry["last"] = min(entry["first"], i), max(entry["last"], i)
        if (t[i] % DAY) // 3600 < 6:
            entry["hours"].setdefault((t[i] % DAY) // 3600, []).append(co2[i])
    base = []
    for d in sorted(days):
        means = sorted(sum(v) / len(v) for v in days[d]["hours"].values())
        if len(means) >= 3:
            base.append((d, means[max(math.ceil(0.05 * len(means)), 1) - 1], days[d]))
    run = []
    for k, (d, b, entry) in enumerate(base + [(None, None, None)]):
        low = d is not None and OUTDOOR - b > RULES["low"] and (not run or d == run[-1][0] + 1)
        if low:
            run.append((d, b, entry))
            continue
        if len(run) >= RULES["low_days"]:
            out.append(("co2_reads_low", "co2", "suspect", run[0][2]["first"], run[-1][2]["last"],
                        sum(OUTDOOR - x[1] for x in run) / len(run)))
        run = [(d, b, entry)] if d is not None and OUTDOOR - b > RULES["low"] else []
    for k in range(1, len(base) - 1):
        if base[k][0] != base[k - 1][0] + 1 or base[k + 1][0] != base[k][0] + 1:
            continue
        before = [base[k - 1][1]]
        if k >= 2 and base[k - 1][0] == base[k - 2][0] + 1:
            before.append(base[k - 2][1])
        after = [base[k][1], base[k + 1][1]]
        if min(after) - max(before) >= RULES["jump"] or min(before) - max(after) >= RULES["jump"]:
            out.append(("co2_baseline_jump", "co2", "suspect", base[k][2]["first"],
                        base[k][2]["last"], base[k][1] - base[k - 1][1]))
    for i in range(1, n):
        if t[i] <= t[i - 1]:
            out.append(("time_backwards", "time", "suspect", i, i, (t[i] - t[i - 1]) / 60.0))
    order = ["gross_range", "humidity_held", "flat_line", "spike", "co2_reads_low",
             "co2_baseline_jump", "co2_clamped", "time_backwards", "newest_record"]
    out.sort(key=lambda f: (f[3], order.index(f[0])))
    return [(a, b, c, d + 1, e + 1, round(f, 2)) for a, b, c, d, e, f in out]


def lively(i, rng):
    return [600 + (i * 37) % 300 + rng.randint(0, 3), 2100 + (i % 200), 4500 + 10 * (i % 50)]


def case_faults(rng, k):
    """Two days of minute records with faults put in, case k on either side of each threshold;
    the room's own wobble is random."""
    readings = []
    for i in range(2 * 1440):
        co2, temp, hum = lively(i, rng)
        readings.append([MONDAY + 60 * i, co2, temp, hum])
    flat_at, flat_len = 100, [119, 120, 125, 118][k % 4]
    for i in range(flat_at, flat_at + flat_len + 1):
        readings[i][1] = 800
    spike_at = 500
    readings[spike_at][1] = readings[spike_at - 1][1] + [999, 1000, 1001, 1200][k % 4]
    readings[700][2] = 65336
    readings[701][2] = [8500, 8501, 9000, 8499][k % 4]
    held_at, held_len = 900, [59, 60, 61, 30][k % 4]
    for i in range(held_at, held_at + held_len + 1):
        readings[i][3] = 10000
    clamp_at, clamp_len = 1500, [239, 240, 245, 100][k % 4]
    for i in range(clamp_at, clamp_at + clamp_len + 1):
        readings[i][1] = 400
    readings[2000][0] = readings[1999][0] - 3600  # the clock set back an hour
    for i in range(2001, len(readings)):
        readings[i][0] = readings[i - 1][0] + 60
    return readings, 60


def case_baseline(rng, days, low_by, jump_day=None, jump=0):
    """Nights of 10-minute records at a baseline below outdoor, each hour a little higher."""
    readings = []
    for i in range(days * 144):
        d, hour = i // 144, (i % 144) // 6
        co2, temp, hum = lively(i, rng)
        if hour < 6:
            co2 = OUTDOOR - low_by + hour + (jump if jump_day is not None and d >= jump_day else 0)
        readings.append([MONDAY + 600 * i, co2, temp, hum])
    return readings, 600


def cli_findings(path, profile):
    result = subprocess.run([CLI, "health", path, "--profile", profile, "--format", "json"],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise SystemExit("kelvo-cli health failed: " + result.stderr)
    doc = json.loads(result.stdout)
    return [(f["test"], f["channel"], f["flag"], f["first_record"], f["last_record"],
             round(f["found"], 2)) for f in doc["findings"]]


def shown_flags(path):
    """Each record's flag as `show --format json` carries it beside its readings."""
    result = subprocess.run([CLI, "show", path, "--format", "json"], capture_output=True,
                            text=True, check=True)
    return [(r["health"], r["health_checks"]) for r in json.loads(result.stdout)["records"]]


def expected_flags(findings, count):
    order = ["gross_range", "humidity_held", "flat_line", "spike", "co2_reads_low",
             "co2_baseline_jump", "co2_clamped", "time_backwards", "newest_record"]
    worst, tests = ["pass"] * count, [set() for _ in range(count)]
    for test, _, flag, first, last, _ in findings:
        for i in range(first - 1, last):
            tests[i].add(test)
            if flag == "fail" or worst[i] == "pass":
                worst[i] = flag
    return [(worst[i], "+".join(t for t in order if t in tests[i])) for i in range(count)]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        profiles = os.path.join(work, "config", "kelvo", "profiles")
        os.makedirs(profiles)
        profile = "night"
        with open(os.path.join(profiles, "night.ini"), "w", encoding="utf-8") as f:
            f.write("[profile]\ntitle = A room without a timetable\noutdoor_co2 = 420\n[decay]\n")
        settings = os.path.join(work, "config", "Tarnwick", "Kelvo_ENU.conf")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w", encoding="utf-8") as f:
            f.write("[KelvoTest%%20Communication%%20Tool]\nASSESS\\Profile=%s\n" % profile)
        cases = []
        for k in range(8):
            rng = random.Random(k)
            cases.append(("faults %d" % k, *case_faults(rng, k)))
            cases.append(("baseline %d" % k,
                          *case_baseline(rng, 8, [45, 49, 51, 60][k % 4], [None, 3][k % 2],
                                         [0, 49, 50, 70][(k // 2) % 4])))
        for name, readings, interval in cases:
            path = os.path.join(work, "run.CRec")
            write_file(path, readings, interval)
            ours, theirs = cli_findings(path, profile), model(readings, interval)
            if ours != theirs:
                failures += 1
                print("%s:\n  kelvo-cli %s\n  model     %s" % (name, ours, theirs))
            # The machine forms carry each record's flag; `show` judges by the profile last
            # chosen, here the one this run chose in its settings.
            if name.startswith("faults") and shown_flags(path) != expected_flags(theirs, len(readings)):
                failures += 1
                print("%s: the records' flags in show --format json differ" % name)
            # An assessment that leaves the flagged records out judges the others, and says so.
            flagged = sum(1 for flag, _ in expected_flags(theirs, len(readings)) if flag != "pass")
            judged = json.loads(subprocess.run(
                [CLI, "assess", path, "--profile", profile, "--skip-flagged", "--format", "json"],
                capture_output=True, text=True, check=True).stdout)
            if judged["records"] != len(readings) - flagged or \
                    judged.get("records_left_out_flagged", 0) != flagged:
                failures += 1
                print("%s: --skip-flagged judged %d records, left out %s; %d are flagged" %
                      (name, judged["records"], judged.get("records_left_out_flagged"), flagged))
        # A logger's span in the archive is checked as its file is.
        rng = random.Random(7)
        readings, interval = case_baseline(rng, 8, 60, 3, 70)
        path = os.path.join(work, "kept.CRec")
        write_file(path, readings, interval)
        env = dict(os.environ, KELVO_ARCHIVE=os.path.join(work, "archive.sqlite"))
        subprocess.run([CLI, "archive", "add", path, "--logger", "room", "-q"], env=env,
                       check=True, capture_output=True)
        kept = subprocess.run([CLI, "health", "--logger", "room", "--profile", profile, "--format",
                               "json"], env=env, check=True, capture_output=True, text=True)
        archived = [(f["test"], f["first_record"], f["last_record"])
                    for f in json.loads(kept.stdout)["findings"]]
        from_file = [(f[0], f[3], f[4]) for f in cli_findings(path, profile)]
        if not archived or archived != from_file:
            failures += 1
            print("health --logger %s, of the file %s" % (archived, from_file))
        # The report says how many records are flagged, in a section of its own.
        rng = random.Random(99)
        readings, interval = case_faults(rng, 2)
        path = os.path.join(work, "run.CRec")
        write_file(path, readings, interval)
        flagged = sum(1 for flag, _ in expected_flags(model(readings, interval), len(readings))
                      if flag != "pass")
        pdf = os.path.join(work, "run.pdf")
        subprocess.run([CLI, "report", path, "-o", pdf], check=True, capture_output=True,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True,
                              check=True).stdout
        said = "%d of %d records flagged" % (flagged, len(readings))
        if "Sensor health" not in text or said not in text:
            failures += 1
            print("the report does not say '%s' under Sensor health" % said)
    if failures:
        raise SystemExit("%d case(s) differ" % failures)
    print("%d cases agree" % len(cases))


main()
