#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelvo-cli stats against a model of its own: record files written here byte by byte, the
statistics computed here from the readings, the CLI's JSON compared with them."""
import datetime
import os
import json
import math
import random
import struct
import subprocess
import sys
import tempfile

CLI = sys.argv[1]
MAGIC = 0x20210713


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def dew_point(t, rh):
    if rh <= 0:
        return math.nan
    l = f32(math.log10(rh))
    a = f32(l - 2 + (7.5 * t / (t + 237.3) + 0.66077))
    return f32((a - 0.66077) * 237.3 / (8.16077 - a))


def shown(c, fahrenheit):
    return f32(c * f32(1.8) + 32) if fahrenheit else c


def write_file(path, readings, alarm, interval):
    start = readings[0][0] if readings else 0
    data = struct.pack("<IIHHHI", MAGIC, 0, len(readings), alarm, interval, start)
    for t, co2, temp, hum in readings:
        data += struct.pack("<iHHH", t, co2, temp, hum)
    with open(path, "wb") as out:
        out.write(data)


def iso(seconds):
    """The logger's wall clock: calendar seconds since 1970 without a zone."""
    stamp = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)
    return stamp.strftime("%Y-%m-%dT%H:%M:%S")


def model(readings, alarm, interval, levels, fahrenheit, activation=10000):
    channels = {"temperature": [], "humidity": [], "dew_point": [], "co2": [],
                "absolute_humidity": [], "vpd": []}
    for t, co2, temp, hum in readings:
        c, h = f32(temp / 100), f32(hum / 100)
        channels["temperature"].append((shown(c, fahrenheit), t))
        channels["humidity"].append((h, t))
        d = dew_point(c, h)
        channels["dew_point"].append((shown(d, fahrenheit) if not math.isnan(d) else d, t))
        channels["co2"].append((float(co2), t))
        # Derived from degrees Celsius whatever the unit shown: g/m3 and kPa.
        es = 0.6108 * math.exp(17.27 * c / (c + 237.3))
        channels["absolute_humidity"].append((216.7 * 10 * es * h / 100 / (c + 273.15), t))
        channels["vpd"].append((es * (1 - h / 100), t))
    # Time, not records: each record stands for the interval, or until the next record where
    # that comes sooner; the last one, and one the clock went back from, for the interval.
    times = [t for t, _, _, _ in readings]
    stands = [interval if i + 1 == len(times) or times[i + 1] <= t else min(interval, times[i + 1] - t)
              for i, t in enumerate(times)]
    result = {"channels": {}}
    for name, values in channels.items():
        good = [(v, t, w) for (v, t), w in zip(values, stands) if not math.isnan(v)]
        entry = {"count": len(good), "missing": len(values) - len(good)}
        if good:
            low = min(v for v, _, _ in good)
            high = max(v for v, _, _ in good)
            seconds = sum(w for _, _, w in good)
            mean = sum(v * w for v, _, w in good) / seconds
            entry.update(min=low, min_time=iso(next(t for v, t, _ in good if v == low)),
                         max=high, max_time=iso(next(t for v, t, _ in good if v == high)),
                         mean=mean,
                         stddev=math.sqrt(sum(w * (v - mean) ** 2 for v, _, w in good) / seconds))
        result["channels"][name] = entry
    kelvin = [((v - 32) * 5 / 9 if fahrenheit else v) + 273.15 for v, _ in channels["temperature"]]
    if kelvin:
        mean = sum(w * math.exp(-activation / k) for k, w in zip(kelvin, stands)) / sum(stands)
        mkt = activation / -math.log(mean) - 273.15
        result["mkt"] = mkt * 9 / 5 + 32 if fahrenheit else mkt
    # A record more than 1.5 intervals after the one before, or not after it, starts a new
    # event; an event ends when its last record's time is over.
    thresholds = []
    for level in [alarm] + [l for i, l in enumerate(levels) if l != alarm and l not in levels[:i]]:
        events = []
        previous = None
        for (t, co2, _, _), w in zip(readings, stands):
            above = co2 > level
            joins = (previous is not None and previous[1] and 0 < t - previous[0] <= 1.5 * interval)
            if above and joins:
                events[-1]["end"] = t + w
            elif above:
                events.append({"start": t, "end": t + w})
            previous = (t, above)
        above = [co2 > level for _, co2, _, _ in readings]
        seconds_above = sum(w for a, w in zip(above, stands) if a)
        longest = None
        for e in events:
            if longest is None or e["end"] - e["start"] > longest["end"] - longest["start"]:
                longest = e
        thresholds.append({"ppm": level, "records_above": sum(above),
                           "seconds_above": seconds_above, "events": len(events),
                           "share_above": seconds_above / sum(stands) if readings else 0,
                           "longest_seconds": longest["end"] - longest["start"] if longest else 0,
                           "longest_start": iso(longest["start"]) if longest else None,
                           "longest_end": iso(longest["end"]) if longest else None,
                           "peak": max((c for _, c, _, _ in readings if c > level), default=None)})
    result["thresholds"] = thresholds
    return result


def check(name, readings, alarm=1000, interval=60, levels=(1000, 1400), fahrenheit=False,
          activation=None, window=None):
    with tempfile.TemporaryDirectory() as folder:
        path = folder + "/set.CRec"
        write_file(path, readings, alarm, interval)
        # Settings of its own: the MKT's activation comes from there.
        os.environ["XDG_CONFIG_HOME"] = folder + "/config"
        if activation:
            os.makedirs(folder + "/config/Tarnwick")
            with open(folder + "/config/Tarnwick/Kelvo_ENU.ini", "w") as ini:
                ini.write("[KelvoTest%20Communication%20Tool]\n"
                          f"STATISTICS\\MktActivationK={activation}\n")
        command = [CLI, "stats", path, "--format", "json"]
        command += [arg for level in levels for arg in ("--threshold", str(level))]
        if fahrenheit:
            command.append("--fahrenheit")
        if window:
            command += ["--from", iso(window[0]).replace("T", " "),
                        "--to", iso(window[1]).replace("T", " ")]
            readings = [r for r in readings if window[0] <= r[0] <= window[1]]
        got = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    want = model(readings, alarm, interval, list(levels), fahrenheit, activation or 10000)
    problems = []
    for channel, expected in want["channels"].items():
        actual = got["channels"][channel]
        for key, value in expected.items():
            if key in ("mean", "stddev"):
                ok = math.isclose(actual[key], value, rel_tol=1e-5, abs_tol=1e-5)
            elif key in ("min", "max"):
                ok = abs(actual[key] - value) < 0.006  # the JSON keeps the table's digits
            else:
                ok = actual[key] == value
            if not ok:
                problems.append(f"{channel}.{key}: {actual[key]} != {value}")
    if "mkt" in want and not math.isclose(got["mkt"], want["mkt"], abs_tol=1e-3):
        problems.append(f"mkt: {got['mkt']} != {want['mkt']}")
    for actual, expected in zip(got["thresholds"], want["thresholds"]):
        for key, value in expected.items():
            same = (math.isclose(actual[key], value, abs_tol=1e-6) if key == "share_above"
                    else actual[key] == value)
            if not same:
                problems.append(f"threshold {expected['ppm']} {key}: {actual[key]} != {value}")
    if len(got["thresholds"]) != len(want["thresholds"]):
        problems.append("threshold count")
    if problems:
        print(f"{name}:\n  " + "\n  ".join(problems))
    return not problems


def main():
    rng = random.Random(7)
    t0 = 1709647629  # 2024-03-05 14:07:09 on the logger's clock
    def series(n, co2):  # some humidities of 0: dew points that are not numbers
        return [(t0 + 60 * i, co2(i), rng.randint(1500, 3200),
                 rng.choice([0, rng.randint(1000, 9000)])) for i in range(n)]
    ok = True
    ok &= check("random 500", series(500, lambda i: rng.randint(380, 1800)))
    ok &= check("random in Fahrenheit", series(300, lambda i: rng.randint(380, 1800)),
                fahrenheit=True)
    ok &= check("single record", [(t0, 1200, 2150, 4000)])
    ok &= check("constant", [(t0 + 60 * i, 1000, 2000, 5000) for i in range(50)])
    ok &= check("events at both ends", [(t0 + 60 * i, c, 2000, 5000)
                                        for i, c in enumerate([1500, 900, 1000, 1001, 1400, 1401])],
                levels=(1400, 1000, 1400))
    ok &= check("own alarm and interval", series(200, lambda i: 700 + (i % 40) * 20), alarm=1250,
                interval=300, levels=(800,))
    # A 3600 s record between 60 s ones stands until the next: weights of 60 and 3600.
    ok &= check("records closer than their interval",
                [(t0 + s, 1500 if s % 7200 else 900, 2000 + s // 3600 * 500, 5000)
                 for s in sorted({*range(0, 36000, 3600), *range(3600, 7200, 60)})], interval=3600)
    # A four-day gap inside an event ends it, and so does a clock set back.
    gap = [(t0 + 60 * i, 1500, 2000, 5000) for i in range(10)]
    gap += [(t0 + 4 * 86400 + 60 * i, 1500, 2000, 5000) for i in range(5)]
    ok &= check("a gap inside an event", gap)
    back = [(t0 + 60 * i, 1500 if i % 7 else 900, 2000, 5000) for i in range(30)]
    back += [(t0 + 600 + 60 * i, 1500, 2000, 5000) for i in range(20)]
    ok &= check("the clock set back", back)
    ok &= check("steps just within and beyond 1.5 intervals",
                [(t0 + s, 1500, 2000, 5000) for s in (0, 90, 180, 271, 361, 450, 541)])
    ok &= check("activation from the settings", series(100, lambda i: 900), activation=5000)
    # Both bounds inclusive; a bound between two records takes the next one.
    ok &= check("a time window", series(500, lambda i: rng.randint(380, 1800)),
                window=(t0 + 60 * 100, t0 + 60 * 249))
    ok &= check("a window with bounds between records",
                series(300, lambda i: 700 + (i % 30) * 40), window=(t0 + 60 * 20 + 30, t0 + 60 * 90 - 1))
    print("stats: the CLI agrees with the model" if ok else "stats: mismatches above")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
