#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelvo-cli alarms against a model of its own: fridge records written here with excursions of
random length, gaps and returns inside a hysteresis, the alarms worked out here by the rules as
docs/profiles.md gives them, and the CLI's CSV compared with them."""
import csv
import io
import os
import random
import subprocess
import sys
import tempfile

from record_files import f32, write_file

CLI = sys.argv[1]
START = 1772352000  # 2026-03-01 08:00:00

PROFILE = """[profile]
title = model

[alarm warm]
channel = temperature
compare = above
threshold = 8
type = single
delay_minutes = 30
hysteresis = 0.5

[alarm cold]
channel = temperature
compare = below
inclusive = yes
threshold = 2
type = single
delay_minutes = 20

[alarm exposure]
channel = temperature
compare = above
threshold = 8
type = cumulative
delay_minutes = 90
period_hours = 6
"""

RULES = [
    dict(name="warm", above=True, inclusive=False, threshold=8, single=True, delay=30, hyst=0.5),
    dict(name="cold", above=False, inclusive=True, threshold=2, single=True, delay=20, hyst=0),
    dict(name="exposure", above=True, inclusive=False, threshold=8, single=False, delay=90,
         period=6),
]


def iso(seconds):
    import datetime
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime(
        "%Y-%m-%dT%H:%M:%S")


def model(times, values, interval):
    n = len(times)

    def stands(i):
        if i + 1 >= n:
            return interval
        d = times[i + 1] - times[i]
        return d if 0 < d < interval else interval

    def gap(i):
        d = times[i + 1] - times[i]
        return d <= 0 or d > 1.5 * interval

    alarms = []
    for r in RULES:
        def beyond(v):
            if r["above"]:
                return v >= r["threshold"] if r["inclusive"] else v > r["threshold"]
            return v <= r["threshold"] if r["inclusive"] else v < r["threshold"]

        def back(v):
            if r.get("hyst", 0) <= 0:
                return not beyond(v)
            return v <= r["threshold"] - r["hyst"] if r["above"] else v >= r["threshold"] + r["hyst"]

        def farther(v, than):
            return v > than if r["above"] else v < than

        delay = r["delay"] * 60
        if r["single"]:
            i = 0
            while i < n:
                if not beyond(values[i]):
                    i += 1
                    continue
                j, extreme, still_on, by_gap = i, values[i], True, False
                while True:
                    if farther(values[j], extreme):
                        extreme = values[j]
                    if j + 1 >= n:
                        break
                    if gap(j):
                        still_on, by_gap = False, True
                        break
                    if back(values[j + 1]):
                        still_on = False
                        break
                    j += 1
                duration = times[j] + stands(j) - times[i]
                if duration > delay:
                    end = "" if still_on else iso(times[j] + stands(j))
                    alarms.append((iso(times[i]), r["name"], end, duration, "%.2f" % extreme,
                                   by_gap))
                i = j + 1
        else:
            period = r["period"] * 3600
            origin = times[0] - times[0] % 86400
            totals = {}
            for i in range(n):
                if not beyond(values[i]):
                    continue
                k = (times[i] - origin) // period
                total, first, extreme = totals.get(k, (0, times[i], values[i]))
                if farther(values[i], extreme):
                    extreme = values[i]
                totals[k] = (total + stands(i), first, extreme)
            last_period = (times[-1] - origin) // period
            for k, (total, first, extreme) in sorted(totals.items()):
                if total > delay:
                    end = "" if k == last_period else iso(origin + (k + 1) * period)
                    alarms.append((iso(first), r["name"], end, total, "%.2f" % extreme, False))
    # By start, then by the rules' order (a stable sort of the rules' lists).
    order = {r["name"]: k for k, r in enumerate(RULES)}
    alarms.sort(key=lambda a: (a[0], order[a[1]]))
    return alarms


def fridge(rng, interval, minutes):
    """Temperatures in hundredths: 5 °C, with warm and cold excursions and a few wobbles."""
    temps, times = [], []
    t, value = START, 500
    steps = minutes * 60 // interval
    i = 0
    while i < steps:
        roll = rng.random()
        if roll < 0.04:
            length = rng.randint(1, 90 * 60 // interval)
            level = rng.choice([820, 900, 1000, 801, 800])
            for k in range(length):
                # Now and then a dip that stays inside the hysteresis, or goes past it.
                v = level if rng.random() > 0.08 else rng.choice([760, 740, 790])
                temps.append(v)
                times.append(t)
                t += interval
            i += length
            continue
        if roll < 0.07:
            length = rng.randint(1, 40 * 60 // interval)
            for k in range(length):
                temps.append(rng.choice([200, 150, 199, 201]))
                times.append(t)
                t += interval
            i += length
            continue
        if roll < 0.075:
            t += interval * rng.randint(2, 30)  # the logger was off: a gap
        temps.append(value)
        times.append(t)
        t += interval
        i += 1
    return times, temps


def main():
    rng = random.Random(20270102)
    checked = alarms_seen = 0
    with tempfile.TemporaryDirectory() as folder:
        profile = os.path.join(folder, "model.ini")
        with open(profile, "w", encoding="utf-8") as out:
            out.write(PROFILE)
        for case in range(12):
            interval = [60, 300, 600][case % 3]
            times, temps = fridge(rng, interval, rng.randint(600, 4000))
            times, temps = times[:20000], temps[:20000]
            path = os.path.join(folder, "fridge%d.CRec" % case)
            write_file(path, [(t, 600, v, 4500) for t, v in zip(times, temps)], interval)
            run = subprocess.run([CLI, "alarms", path, "--profile", profile, "--format", "csv"],
                                 capture_output=True, text=True, check=False)
            if run.returncode != 0:
                sys.exit("alarms failed on case %d: %s" % (case, run.stderr))
            got = []
            for row in csv.DictReader(io.StringIO(run.stdout)):
                got.append((row["start"], row["alarm"], row["end"], int(row["duration_s"]),
                            row["extreme"], row["ended_by_gap"] == "true"))
            want = model(times, [f32(v / 100.0) for v in temps], interval)
            if got != want:
                for a, b in zip(got + [None] * len(want), want + [None] * len(got)):
                    if a != b:
                        print("case %d: kelvo-cli %s, the model %s" % (case, a, b))
                        break
                sys.exit("case %d (%d s records): %d alarms, the model %d" %
                         (case, interval, len(got), len(want)))
            checked += 1
            alarms_seen += len(want)
        # The report's first page says them, under the verdicts.
        times = [START + 60 * i for i in range(136)]
        temps = [500] * 30 + [900] * 45 + [500] * 20 + [150] * 31 + [500] * 10
        path = os.path.join(folder, "fridge.CRec")
        write_file(path, [(t, 600, v, 4500) for t, v in zip(times, temps)], 60)
        pdf = os.path.join(folder, "fridge.pdf")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([CLI, "report", path, "--profile", "cold-chain", "-o", pdf], env=env,
                       check=True)
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True,
                              check=True).stdout
        first_page = text.split("\f")[0]
        for line in ["Alarm warm: 01/03/2026 08:30 to 09:15 (45 min), extreme 9.00 °C",
                     "Alarm cold: 01/03/2026 09:35 to 10:06 (31 min), extreme 1.50 °C"]:
            if line not in first_page:
                sys.exit("the report's first page does not say: " + line)
    if alarms_seen < 20:
        sys.exit("the fixtures raised only %d alarms: they test too little" % alarms_seen)
    print("%d files, %d alarms: kelvo-cli and the model agree" % (checked, alarms_seen))


main()
