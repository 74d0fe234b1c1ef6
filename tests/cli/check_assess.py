#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelvo-cli assess against a model of its own: record files written here byte by byte, each
profile's figures computed here from the readings as the profiles document them, and the CLI's
JSON compared with them."""
import datetime
import json
import math
import os
import random
import subprocess
import sys
import tempfile

from record_files import f32, write_file

CLI = sys.argv[1]
SOURCE = sys.argv[2]
EPOCH = datetime.datetime(1970, 1, 1)


def stamp(seconds):
    return EPOCH + datetime.timedelta(seconds=seconds)


def iso(seconds):
    return stamp(seconds).strftime("%Y-%m-%dT%H:%M:%S")


def read_profile(path):
    """The INI as sections of keys; the model reads the figures from the same file."""
    sections, current = {}, None
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line or line[0] in "#;":
            continue
        if line.startswith("["):
            current = sections.setdefault(line[1:-1].strip().lower(), {})
        else:
            key, value = line.split("=", 1)
            current[key.strip().lower()] = value.strip()
    return sections


class Records:
    def __init__(self, readings, interval):
        self.t = [r[0] for r in readings]
        self.co2 = [float(r[1]) for r in readings]
        self.temp = [f32(r[2] / 100) for r in readings]
        self.hum = [f32(r[3] / 100) for r in readings]
        self.w = interval
        self.n = len(readings)
        # Whether record i goes on from record i - 1: after it, by at most 1.5 intervals.
        self.cont = [i > 0 and 0 < self.t[i] - self.t[i - 1] <= 1.5 * interval
                     for i in range(self.n)]


DAYS = ["mon", "tue", "wed", "thu", "fri", "sat", "sun"]


def occupancy(profile, rec):
    table = profile.get("timetable")
    if table is None:
        return [True] * rec.n
    days = set()
    for word in table["days"].lower().replace(",", " ").split():
        a, _, b = word.partition("-")
        i, j = DAYS.index(a), DAYS.index(b or a)
        while True:
            days.add(i)
            if i == j:
                break
            i = (i + 1) % 7
    start, end = [int(x[:2]) * 60 + int(x[3:]) for x in table["hours"].split("-")]
    holidays = []
    for word in table.get("holidays", "").replace(",", " ").split():
        a, _, b = word.partition("..")
        holidays.append((datetime.date.fromisoformat(a), datetime.date.fromisoformat(b or a)))
    result = []
    for t in rec.t:
        s = stamp(t)
        minute = s.hour * 60 + s.minute
        free = any(a <= s.date() <= b for a, b in holidays)
        result.append(s.weekday() in days and start <= minute < end and not free)
    return result


def dew_point(t, rh):
    if rh <= 0:
        return math.nan
    l = f32(math.log10(rh))
    a = f32(l - 2 + (7.5 * t / (t + 237.3) + 0.66077))
    return f32((a - 0.66077) * 237.3 / (8.16077 - a))


def es(t):
    return 0.6108 * math.exp(17.27 * t / (t + 237.3))


def channel(rec, name):
    if name == "temperature":
        return list(rec.temp)
    if name == "humidity":
        return list(rec.hum)
    if name == "co2":
        return list(rec.co2)
    if name == "dew_point":
        return [dew_point(t, h) for t, h in zip(rec.temp, rec.hum)]
    if name == "vpd":
        return [es(t) * (1 - h / 100) for t, h in zip(rec.temp, rec.hum)]
    if name == "absolute_humidity":
        return [216.7 * (10 * es(t) * h / 100) / (t + 273.15) for t, h in zip(rec.temp, rec.hum)]
    raise ValueError(name)


def model(rec, profile, user_window):
    p = profile.get("profile", {})
    outdoor = float(p.get("outdoor_co2", 420))
    volume = float(p.get("volume_m3", 0))
    occ = occupancy(profile, rec)
    out = {"records": rec.n, "occupied_records": sum(occ),
           "occupied_seconds": sum(occ) * rec.w, "covered_seconds": rec.n * rec.w}
    if "daily-co2" in profile:
        d = profile["daily-co2"]
        below, level = float(d["mean_below"]), float(d["run_above"])
        longest_allowed = float(d["run_max_minutes"]) * 60
        days = {}
        for i in range(rec.n):
            if occ[i]:
                days.setdefault(rec.t[i] // 86400, []).append(i)
        result = []
        for day, idx in sorted(days.items()):
            mean = sum(rec.co2[i] for i in idx) / len(idx)
            longest, start, run = 0, None, None
            for k, i in enumerate(idx):
                follows = k > 0 and idx[k - 1] == i - 1 and rec.cont[i]
                if rec.co2[i] > level:
                    if run is None or not follows:
                        run = rec.t[i]
                    length = rec.t[i] + rec.w - run
                    if length > longest:
                        longest, start = length, run
                else:
                    run = None
            result.append({"date": stamp(day * 86400).strftime("%Y-%m-%d"), "records": len(idx),
                           "mean_co2": mean, "longest_run_seconds": longest,
                           "pass": mean < below and longest <= longest_allowed})
        out["days"] = result
    occupied = [i for i in range(rec.n) if occ[i]]
    if "co2-bands" in profile:
        edges = [float(x) for x in profile["co2-bands"]["edges"].split()]
        counts = [0] * (len(edges) + 1)
        for i in occupied:
            c = rec.co2[i]
            if c < edges[0]:
                counts[0] += 1
            elif c > edges[-1]:
                counts[-1] += 1
            else:
                counts[min(sum(1 for e in edges if e <= c), len(edges) - 1)] += 1
        out["co2_bands"] = [c / len(occupied) if occupied else 0 for c in counts]
    if "rebreathed" in profile and occupied:
        out["rebreathed_fraction"] = sum((rec.co2[i] - outdoor) / 38000 for i in occupied) / len(occupied)
    if "co2-categories" in profile:
        c = profile["co2-categories"]
        limits = [float(x) for x in c["limits_above_outdoor"].split()]
        need = float(c.get("compliance_percent", 95))
        counts = [0] * (len(limits) + 1)
        for i in occupied:
            excess = rec.co2[i] - outdoor
            counts[sum(1 for l in limits if excess > l)] += 1
        shares = [k / len(occupied) if occupied else 0 for k in counts]
        best, total = None, 0
        for k, count in enumerate(counts):
            total += count
            if occupied and total * 100 >= need * len(occupied):
                best = k + 1
                break
        out["categories"] = (shares, best)
    ranges = []
    for name, section in profile.items():
        if not name.startswith("range "):
            continue
        values = channel(rec, name.split()[1])
        low = float(section["min"]) if "min" in section else None
        high = float(section["max"]) if "max" in section else None
        below = within = above = 0
        excursions = []
        for i, v in enumerate(values):
            if math.isnan(v):
                continue
            side = "below" if low is not None and v < low else "above" if high is not None and v > high else None
            below += rec.w if side == "below" else 0
            above += rec.w if side == "above" else 0
            within += rec.w if side is None else 0
            if side is None:
                continue
            limit = low if side == "below" else high
            last = excursions[-1] if excursions else None
            if last and last["side"] == side and last["index"] == i - 1 and rec.cont[i]:
                last["end"] = rec.t[i] + rec.w
                last["extreme"] = max(last["extreme"], v) if side == "above" else min(last["extreme"], v)
                last["degree_hours"] += abs(v - limit) * rec.w / 3600
                last["records"] += 1
            else:
                excursions.append({"side": side, "start": rec.t[i], "end": rec.t[i] + rec.w,
                                   "extreme": v, "degree_hours": abs(v - limit) * rec.w / 3600,
                                   "records": 1})
            excursions[-1]["index"] = i
        entry = {"seconds_below": below, "seconds_within": within, "seconds_above": above,
                 "excursions": excursions}
        hours = float(section.get("mkt_window_hours", 0))
        if hours:
            a = float(section.get("activation_k", 10000))
            window = round(hours * 3600)
            last_end = rec.t[-1] + rec.w
            def mkt(idx):
                return a / -math.log(sum(math.exp(-a / (values[i] + 273.15)) for i in idx) / len(idx)) - 273.15
            best = None
            for i in range(rec.n):
                if rec.t[i] + window > last_end:
                    break
                value = mkt([j for j in range(i, rec.n) if rec.t[j] < rec.t[i] + window])
                if best is None or value > best[0]:
                    best = (value, rec.t[i])
            entry["mkt"] = best if best else (mkt(range(rec.n)), rec.t[0])
            entry["whole_window"] = best is not None
        ranges.append(entry)
    out["ranges"] = ranges
    if "preservation" in profile:
        pis, lms = [], []
        for t, h in zip(rec.temp, rec.hum):
            k = t + 273.15
            pis.append(math.exp((95220 - 134.9 * h) / (8.314 * k) + 0.0284 * h - 28.023) / 365)
            lms.append((50 / h) ** 1.3 * math.exp(100000 / 8.314 * (1 / k - 1 / 293.15)))
        out["twpi"] = len(pis) / sum(1 / x for x in pis)
        out["lifetime"] = len(lms) / sum(1 / x for x in lms)
    if "decay" in profile:
        d = profile["decay"]
        peak_min = float(d.get("min_peak_excess", 200))
        end_excess = float(d.get("end_excess", 100))
        noise = float(d.get("noise_ppm", 10))
        minutes = float(d.get("min_minutes", 30))
        records = int(d.get("min_records", 6))
        only_after = "timetable" in profile and not user_window
        c = rec.co2
        fits, i = [], 0
        while i + 1 < rec.n:
            peak = i
            while peak + 1 < rec.n and rec.cont[peak + 1] and c[peak + 1] == c[peak]:
                peak += 1
            if (peak + 1 >= rec.n or c[peak] - outdoor < peak_min or not rec.cont[peak + 1]
                    or c[peak + 1] >= c[peak]):
                i = peak + 1
                continue
            lowest, last = c[peak], peak
            for j in range(peak + 1, rec.n):
                if (not rec.cont[j] or (only_after and occ[j]) or c[j] - outdoor < end_excess
                        or c[j] > lowest + noise):
                    break
                if c[j] <= lowest:
                    lowest, last = c[j], j
            if last - peak + 1 >= records and (rec.t[last] - rec.t[peak]) / 60 >= minutes:
                xs = [(rec.t[k] - rec.t[peak]) / 3600 for k in range(peak, last + 1)]
                ys = [math.log(c[k] - outdoor) for k in range(peak, last + 1)]
                n = len(xs)
                mx, my = sum(xs) / n, sum(ys) / n
                sxx = sum((x - mx) ** 2 for x in xs)
                sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
                syy = sum((y - my) ** 2 for y in ys)
                slope = sxy / sxx
                sse = sum((y - my - slope * (x - mx)) ** 2 for x, y in zip(xs, ys))
                fits.append({"start": iso(rec.t[peak]), "end": iso(rec.t[last]), "records": n,
                             "air_changes_per_hour": -slope,
                             "standard_error": math.sqrt(sse / (n - 2) / sxx),
                             "r_squared": 1 - sse / syy,
                             "outdoor_flow_m3h": -slope * volume if volume else None})
            i = max(last, peak) + 1
        out["decays"] = fits
    heat = [[None] * 24 for _ in range(7)]
    sums = {}
    for t, c in zip(rec.t, rec.co2):
        s = stamp(t)
        sums.setdefault(((s.weekday() + 1) % 7, s.hour), []).append(c)
    for (d, h), values in sums.items():
        heat[d][h] = sum(values) / len(values)
    out["heat"] = heat
    return out


def close(a, b, tol=1e-5):
    if a is None or b is None:
        return a is None and b is None
    return math.isclose(a, b, rel_tol=tol, abs_tol=tol)


def compare(want, got, user_window):
    problems = []
    def same(what, a, b, tol=1e-5):
        if not close(a, b, tol):
            problems.append(f"{what}: CLI {a} != model {b}")
    for key in ("records", "occupied_records", "occupied_seconds", "covered_seconds"):
        same(key, got[key], want[key])
    if "days" in want:
        days = got["daily_co2"]["days"]
        same("days", len(days), len(want["days"]))
        for g, w in zip(days, want["days"]):
            if g["date"] != w["date"] or g["pass"] != w["pass"]:
                problems.append(f"day {w['date']}: {g['date']} pass {g['pass']} != {w['pass']}")
            same(f"day {w['date']} mean", g["mean_co2"], w["mean_co2"])
            same(f"day {w['date']} run", g["longest_run_seconds"], w["longest_run_seconds"])
            same(f"day {w['date']} records", g["records"], w["records"])
    if "co2_bands" in want:
        for k, (g, w) in enumerate(zip(got["co2_bands"], want["co2_bands"])):
            same(f"band {k}", g["share"], w)
    if "rebreathed_fraction" in want:
        same("rebreathed", got["rebreathed_fraction"], want["rebreathed_fraction"])
    if "categories" in want:
        shares, best = want["categories"]
        for k, share in enumerate(shares):
            same(f"category {k + 1}", got["co2_categories"]["shares"][k]["share"], share)
        names = [None, "I", "II", "III", "IV", "V"]
        if got["co2_categories"]["best"] != names[best or 0]:
            problems.append(f"best category {got['co2_categories']['best']} != {names[best or 0]}")
    for k, (g, w) in enumerate(zip(got.get("ranges", []), want["ranges"])):
        for key in ("seconds_below", "seconds_within", "seconds_above"):
            same(f"range {k} {key}", g[key], w[key])
        same(f"range {k} excursions", len(g["excursions"]), len(w["excursions"]))
        for ge, we in zip(g["excursions"], w["excursions"]):
            if (ge["side"], ge["start"], ge["end"], ge["records"]) != (
                    we["side"], iso(we["start"]), iso(we["end"]), we["records"]):
                problems.append(f"range {k} excursion {ge} != {we}")
            same(f"range {k} extreme", ge["extreme"], we["extreme"])
            same(f"range {k} degree-hours", ge["degree_hours"], we["degree_hours"])
        if "mkt" in w:
            same(f"range {k} mkt", g["mkt"]["highest"], w["mkt"][0], 1e-6)
            if g["mkt"]["start"] != iso(w["mkt"][1]) or g["mkt"]["whole_window"] != w["whole_window"]:
                problems.append(f"range {k} mkt window {g['mkt']} != {w['mkt']}")
    if len(got.get("ranges", [])) != len(want["ranges"]):
        problems.append("range count")
    if "twpi" in want:
        same("twpi", got["preservation"]["twpi_years"], want["twpi"])
        same("lifetime", got["preservation"]["lifetime_multiplier"], want["lifetime"])
    if "decays" in want:
        same("decays", len(got["decays"]), len(want["decays"]))
        for g, w in zip(got["decays"], want["decays"]):
            for key, value in w.items():
                if isinstance(value, str) or key == "records":
                    if g[key] != value:
                        problems.append(f"decay {w['start']} {key}: {g[key]} != {value}")
                else:
                    same(f"decay {w['start']} {key}", g[key], value, 1e-4)
    for d in range(7):
        for h in range(24):
            a, b = got["co2_by_weekday_and_hour"]["mean"][d][h], want["heat"][d][h]
            if not close(a, b, 0.051):
                problems.append(f"heat {d} {h}: {a} != {b}")
    return problems


def check(name, readings, interval, profile, window=None):
    with tempfile.TemporaryDirectory() as folder:
        path = folder + "/set.CRec"
        write_file(path, readings, interval)
        os.environ["XDG_CONFIG_HOME"] = folder + "/config"
        profile_path = profile if profile.endswith(".ini") else f"{SOURCE}/res/profiles/{profile}.ini"
        command = [CLI, "assess", path, "--format", "json", "--profile", profile]
        if window:
            command += ["--from", iso(window[0]).replace("T", " "), "--to", iso(window[1]).replace("T", " ")]
            readings = [r for r in readings if window[0] <= r[0] <= window[1]]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{name}: exit {run.returncode}: {run.stderr}")
            return False
        got = json.loads(run.stdout)
        want = model(Records(readings, interval), read_profile(profile_path), window is not None)
    problems = compare(want, got, window is not None)
    if problems:
        print(f"{name}:\n  " + "\n  ".join(problems[:20]))
    return not problems


def main():
    rng = random.Random(11)
    monday = int((datetime.datetime(2024, 3, 4) - EPOCH).total_seconds())

    def classroom_week(interval):
        """Occupied days with CO2 that climbs, with runs above 2000 on some days, and decays
        after school; nights near outdoor with noise."""
        readings, co2 = [], 450.0
        for k in range(7 * 86400 // interval):
            t = monday + k * interval
            s = stamp(t)
            minute = s.hour * 60 + s.minute
            if s.weekday() < 5 and 9 * 60 <= minute < 15 * 60 + 30:
                target = 900 + 350 * s.weekday() + (700 if s.weekday() in (1, 3) and 600 <= minute < 625 + 3 * s.weekday() else 0)
                co2 += (target - co2) * 0.15 + rng.uniform(-15, 15)
            else:
                co2 = 420 + (co2 - 420) * math.exp(-rng.uniform(1.5, 2.5) * interval / 3600) + rng.uniform(-3, 3)
            readings.append((t, max(380, round(co2)), round(2100 + rng.uniform(-150, 150)),
                             round(4500 + rng.uniform(-800, 800))))
        return readings

    ok = True
    week = classroom_week(60)
    ok &= check("classroom week, 1 min", week, 60, "classroom")
    ok &= check("classroom week, mechanical", week, 60, "classroom-mechanical")
    ok &= check("classroom week, 5 min", classroom_week(300), 300, "classroom")
    ok &= check("classroom, a window: decays anywhere", week, 60, "classroom",
                window=(monday + 86400 + 8 * 3600, monday + 86400 + 20 * 3600))
    # A gap on Wednesday at noon and the clock set back on Thursday morning.
    broken = [r for r in week if not (monday + 2 * 86400 + 12 * 3600 <= r[0] < monday + 2 * 86400 + 13 * 3600)]
    thursday = [i for i, r in enumerate(broken) if r[0] >= monday + 3 * 86400 + 10 * 3600][0]
    broken = broken[:thursday] + [(t - 1800, c, x, h) for t, c, x, h in broken[thursday:]]
    ok &= check("classroom week with a gap and a clock set back", broken, 60, "classroom")
    ok &= check("office week", classroom_week(300), 300, "office")

    fridge, temp = [], 5.0
    for k in range(4 * 144):
        temp += (5 - temp) * 0.1 + rng.uniform(-0.4, 0.4)
        if 140 <= k < 150 or 300 <= k < 303:  # warm across midnight, then a door left open
            temp = 9.5 + rng.uniform(0, 1)
        if 400 <= k < 404:
            temp = 1.2
        fridge.append((monday + 600 * k, 450, round(temp * 100), 6000))
    ok &= check("cold chain", fridge, 600, "cold-chain")
    ok &= check("room temperature, shorter than its window", [
        (monday + 3600 * k, 450, round((20 + 6 * math.sin(k / 9)) * 100), 5000) for k in range(200)],
        3600, "room-temperature")

    store = [(monday + 3600 * k, 420, round((18 + 4 * math.sin(k / 50) + rng.uniform(-1, 1)) * 100),
              round((50 + 15 * math.sin(k / 70) + rng.uniform(-3, 3)) * 100)) for k in range(24 * 60)]
    ok &= check("collection, 60 days hourly", store, 3600, "collection")
    grow = [(monday + 300 * k, round(650 + 200 * math.sin(k / 20) + rng.uniform(-30, 30)),
             round((24 + 3 * math.sin(k / 40)) * 100), round((65 + 10 * math.sin(k / 30)) * 100))
            for k in range(2000)]
    ok &= check("grow room", grow, 300, "grow-room")

    with tempfile.TemporaryDirectory() as folder:
        own = folder + "/lab.ini"
        with open(own, "w") as out:
            out.write("[profile]\ntitle = Lab\noutdoor_co2 = 400\nvolume_m3 = 150\n"
                      "[timetable]\ndays = Mon Wed Thu\nhours = 08:30-16:00\n"
                      "holidays = 2024-03-06, 2024-03-10..2024-03-11\n"
                      "[daily-co2]\nmean_below = 1200\nrun_above = 1600\nrun_max_minutes = 10\n"
                      "[co2-bands]\nedges = 800 1200 1600\n[rebreathed]\n"
                      "[co2-categories]\nlimits_above_outdoor = 400 700\ncompliance_percent = 80\n"
                      "[range dew_point]\nmax = 12\n[range absolute_humidity]\nmin = 7\nmax = 9\n"
                      "[decay]\nmin_peak_excess = 300\nend_excess = 150\nmin_minutes = 20\n"
                      "min_records = 8\nnoise_ppm = 5\n")
        ok &= check("a profile of one's own", week, 60, own)
    print("assess: the CLI agrees with the model" if ok else "assess: mismatches above")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
