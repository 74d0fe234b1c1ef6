#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelvo-cli report read back by poppler: real text with the statistics, numbered pages, the page
size asked for, repeated table titles, and a chart drawn in the curves' colours."""
import json
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

CLI = sys.argv[1]
MAGIC = 0x20210713
# The curves' colours as the chart is printed: temperature, humidity, dew point (CO2 is black).
CURVE_RGB = {"Temp": (0xB7, 0x1C, 0x1C), "Humi": (0xCC, 0x66, 0x00), "DP": (0x00, 0x4A, 0x7A)}


def write_file(path, readings, alarm=1000, interval=60):
    data = struct.pack("<IIHHHI", MAGIC, 0, len(readings), alarm, interval, readings[0][0])
    for t, co2, temp, hum in readings:
        data += struct.pack("<iHHH", t, co2, temp, hum)
    with open(path, "wb") as out:
        out.write(data)


def run(*args, env=None, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True)


def pages_text(pdf):
    count = int(next(line.split()[1] for line in run("pdfinfo", pdf).stdout.splitlines()
                     if line.startswith("Pages:")))
    return [run("pdftotext", "-layout", "-f", str(n), "-l", str(n), pdf, "-").stdout
            for n in range(1, count + 1)]


def pixels_of_page(pdf, page, tmp):
    """The RGB pixels of a page rendered at 100 dpi without smoothing."""
    stem = os.path.join(tmp, "page")
    run("pdftoppm", "-r", "100", "-aa", "no", "-aaVector", "no", "-f", str(page), "-l",
        str(page), pdf, stem)
    path = next(os.path.join(tmp, f) for f in os.listdir(tmp) if f.startswith("page"))
    with open(path, "rb") as ppm:
        data = ppm.read()
    os.remove(path)
    header = data.split(maxsplit=4)  # P6 width height maxval pixels
    pixels = header[4]
    return [tuple(pixels[i:i + 3]) for i in range(0, len(pixels), 3)]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(tmp, "config"), LANG="en_GB.UTF-8",
                   LC_ALL="en_GB.UTF-8")
        rng = random.Random(7)
        t0 = 1767600000
        readings = [(t0 + 60 * i, 600 + int(500 * ((i // 40) % 2)) + rng.randint(0, 20),
                     2000 + rng.randint(0, 300), 4000 + rng.randint(0, 900)) for i in range(600)]
        record = os.path.join(tmp, "room-12.CRec")
        write_file(record, readings)
        stats = json.loads(run(CLI, "stats", record, "--threshold", "900", "--format", "json",
                               env=env).stdout)

        pdf = os.path.join(tmp, "room.pdf")
        run(CLI, "report", record, "-o", pdf, "--threshold", "900", env=env)
        pages = pages_text(pdf)
        whole = "\n".join(pages)
        mean = f"{stats['channels']['temperature']['mean']:.2f}"
        alarm = stats["thresholds"][0]
        for text in ("KelvoTest report: room-12.CRec", "Logger settings", "Statistics", "MKT",
                     f"{stats['mkt']:.2f}", mean, "Time above CO2 levels", "1000 (alarm)", "900",
                     f"{alarm['events']}", "Trend chart", "CO2 events above the alarm (1000 PPM)",
                     "05/01/2026 08:40:00"):
            if text not in whole:
                failures.append(f"report: '{text}' not found")
        for n, text in enumerate(pages, 1):
            # pdftotext may drop the spaces around the slash.
            if not re.search(rf"(^|\s){n}\s*/\s*{len(pages)}\s*$", text.rstrip("\f"), re.M):
                failures.append(f"report: page {n} has no number '{n} / {len(pages)}'")
        pixels = pixels_of_page(pdf, 1, tmp)
        colours = set(pixels)
        for curve, rgb in CURVE_RGB.items():
            if rgb not in colours:
                failures.append(f"report: no {curve} curve colour {rgb} on the chart page")
        dark = sum(1 for p in pixels if p == (0, 0, 0)) / len(pixels)
        if dark > 0.05:  # the screen's black ground was a sixth of the page
            failures.append(f"report: {dark:.0%} of page 1 is black: the chart's ground is dark")
        # A legend names each curve in plain words with its unit; no record's read-out is printed.
        for text in ("Temperature (℃)", "Relative humidity (%RH)", "Dew point (℃)", "CO2 (PPM)"):
            if text not in pages[0]:
                failures.append(f"report: the chart's legend lacks '{text}'")
        # One date form in the document: the tables' own, its creation time too.
        if not re.search(r"Created \d\d/\d\d/\d{4} \d\d:\d\d", pages[0]):
            failures.append("report: the creation time is not in the tables' form dd/mm/yyyy")
        # Ten hours from 08:00: the time axis marks each whole hour, by its time alone.
        for hour in range(9, 18):
            if not re.search(rf"(?<![\d:]){hour:02d}:00(?![\d:])", pages[0]):
                failures.append(f"report: the chart's time axis lacks the hour {hour:02d}:00")

        letter = os.path.join(tmp, "letter.pdf")
        run(CLI, "report", record, "-o", letter, "--page", "letter", "--with-records", env=env)
        info = run("pdfinfo", letter).stdout
        if "612 x 792 pts (letter)" not in info:
            failures.append("report --page letter: " + info)
        a4 = run("pdfinfo", pdf).stdout
        if "595 x 842 pts (A4)" not in a4:
            failures.append("report under en_GB is not A4: " + a4)
        pages = pages_text(letter)
        first = next(i for i, p in enumerate(pages) if "Records" in p and "Humidity(%RH)" in p)
        rows = 0
        for n, text in enumerate(pages[first:], first + 1):
            if "Humidity(%RH)" not in text:
                failures.append(f"report --with-records: page {n} repeats no titles")
            rows += sum(1 for line in text.splitlines()
                        if line.split()[:1] and line.split()[0].isdigit() and
                        len(line.split()) >= 7 and "/" in line.split()[1])
        if rows != len(readings):
            failures.append(f"report --with-records: {rows} record rows, not {len(readings)}")

        # With a profile, the assessment's sections follow, with the CLI's own figures.
        judged = os.path.join(tmp, "judged.pdf")
        run(CLI, "report", record, "-o", judged, "--profile", "office", env=env)
        assessment = json.loads(run(CLI, "assess", record, "--profile", "office", "--format",
                                    "json", env=env).stdout)
        whole = "\n".join(pages_text(judged))
        best = assessment["co2_categories"]["best"]
        for text in ("Assessment: Office", "Criteria", "CO2 category", f"category {best} met",
                     "Mean CO2 (ppm) by weekday and hour", "CO2 decays"):
            if text not in whole:
                failures.append(f"report --profile office: '{text}' not found")
        # The weekday-hour map in colour, with its scale: its hours above 1000 ppm are tinted.
        map_page = next((n for n, text in enumerate(pages_text(judged), 1)
                         if "by weekday and hour" in text), None)
        if map_page is None or "2000+ ppm" not in pages_text(judged)[map_page - 1]:
            failures.append("report --profile office: the map has no scale")
        else:
            tinted = sum(1 for r, g, b in pixels_of_page(judged, map_page, tmp) if r - b > 60)
            if tinted < 2000:
                failures.append(f"report --profile office: the map is not shaded ({tinted} px)")
        result = run(CLI, "report", record, "-o", judged, "--profile", "attic", env=env,
                     check=False)
        if result.returncode != 2 or "no profile 'attic'" not in result.stderr:
            failures.append(f"report --profile attic: {result.returncode} {result.stderr!r}")

        # The first page is the answer: the period, the verdict of each criterion, why, and the
        # rule in words; for a classroom week that passes, one that fails, and a fridge's month.
        def first_page(readings, profile, interval, lang="en"):
            path = os.path.join(tmp, f"{profile}.CRec")
            write_file(path, readings, interval=interval)
            out = os.path.join(tmp, f"{profile}-{lang}.pdf" if lang != "en" else f"{profile}.pdf")
            run(CLI, "report", path, "-o", out, "--profile", profile, "--lang", lang, env=env)
            page = run("pdftotext", "-l", "1", out, "-").stdout
            return " ".join(page.split())  # lines joined: wrapping is the page's business

        monday = 1767600000  # 2026-01-05 08:00, a Monday
        week = [(monday + 60 * m, 700, 2100, 4500) for m in range(0, 5 * 24 * 60, 5)]
        failing = [(t, 1650 if (t - monday) // 86400 in (1, 2) and
                    60 <= (t - monday) % 86400 // 60 < 450 else co2, temp, hum)
                   for t, co2, temp, hum in week]
        june = 1780012800  # 2026-05-29 00:00, a Friday
        fridge = [(june + 60 * m, 450, 950 if 3 * 1440 <= m < 3 * 1440 + 90 else 500, 5000)
                  for m in range(0, 30 * 1440, 10)]
        cases = [
            ("classroom", week, 300, [
                "Monday 5 January to Saturday 10 January 2026",
                "Judged by the profile Classroom (natural ventilation)", "Result: PASS",
                "PASS Daily CO2", "All 5 occupied days had a mean CO2 below 1500 ppm and no run "
                "above 2000 ppm longer than 20 min.", "Occupied: Monday to Friday 09:00-15:30."]),
            ("classroom", failing, 300, [
                "Result: FAIL", "FAIL Daily CO2", "2 of 5 occupied days failed: Tue 6 Jan mean "
                "CO2 1650 ppm; Wed 7 Jan mean CO2 1650 ppm.",
                "A day passes when its mean CO2 is below 1500 ppm"]),
            ("cold-chain", fridge, 600, [
                "Friday 29 May to Saturday 27 June 2026", "Result: FAIL", "FAIL Temperature",
                "Temperature was outside 2.00 to 8.00 °C once, 1 h 30 min in all; highest 9.50 °C "
                "on Mon 1 Jun.", "of the time was within; 100.0 % is required.",
                "The highest 24-hour MKT,", "is within 8.00 °C.",
                "Temperature within 2.00 to 8.00 °C for 100.0 % of the time"]),
        ]
        for profile, readings, interval, wanted in cases:
            page = first_page(readings, profile, interval)
            for text in wanted:
                if text not in page:
                    failures.append(f"report --profile {profile}: page 1 lacks '{text}': {page}")
        # In German: the same answer in its words, its dates with dots and its decimal comma.
        german = [
            ("classroom", failing, 300, [
                "Montag, 5. Januar bis Samstag, 10. Januar 2026", "Ergebnis: NICHT BESTANDEN",
                "NICHT BESTANDEN CO2 je Tag", "2 von 5 belegten Tagen verfehlt: Di, 6. Jan. "
                "mittleres CO2 1650 ppm; Mi, 7. Jan. mittleres CO2 1650 ppm.",
                "Belegt: Montag bis Freitag 09:00-15:30.", "06.01.2026 Di", "Statistik",
                "Beurteilt nach dem Profil Klassenraum (Fensterlüftung)"]),
            ("cold-chain", fridge, 600, [
                "Freitag, 29. Mai bis Samstag, 27. Juni 2026", "NICHT BESTANDEN Temperatur",
                "Temperatur lag einmal außerhalb 2,00 bis 8,00 °C, insgesamt 1 h 30 min; "
                "höchster Wert 9,50 °C am Mo, 1. Juni.", "gefordert sind 100,0 %",
                "Die höchste MKT über 24 Stunden,", "liegt innerhalb von 8,00 °C."]),
        ]
        for profile, readings, interval, wanted in german:
            page = first_page(readings, profile, interval, "de")
            for text in wanted:
                if text not in page:
                    failures.append(f"report --lang de --profile {profile}: page 1 lacks "
                                    f"'{text}': {page}")
            for english in ("Result", "Statistics", "occupied", "January", "Monday", "Classroom",
                            "Cold chain"):
                if english in page:
                    failures.append(f"report --lang de --profile {profile}: '{english}' on page 1")
        result = run(CLI, "report", record, "-o", pdf, "--lang", "fr", env=env, check=False)
        if result.returncode != 2 or "--lang is en or de" not in result.stderr:
            failures.append(f"report --lang fr: {result.returncode} {result.stderr!r}")

        # Only what the question asks: a classroom's days follow its answer; a fridge's report
        # has no CO2 section.
        if "Days Date Occupied" not in first_page(failing, "classroom", 300):
            failures.append("report --profile classroom: the day table is not on page 1")
        fridge_text = " ".join(run("pdftotext", os.path.join(tmp, "cold-chain.pdf"),
                                   "-").stdout.split())
        for text in ("Time above CO2 levels", "CO2 events", "by weekday and hour"):
            if text in fridge_text:
                failures.append(f"report --profile cold-chain: shows '{text}'")
        if "Appendix" not in fridge_text:
            failures.append("report --profile cold-chain: no appendix")

        # No cell is cut: the longest texts the assessment's tables hold are found whole.
        monday_decay = []
        for m in range(12 * 60):
            co2 = 450 if m < 60 else 1600 if m < 450 else 420 + 1180 * math.exp(-2.0 * (m - 450) / 60)
            monday_decay.append((monday + 60 * m, round(co2), 2100, 4500))
        decay_pdf = os.path.join(tmp, "decay.pdf")
        decay_file = os.path.join(tmp, "decay.CRec")
        write_file(decay_file, monday_decay)
        run(CLI, "report", decay_file, "-o", decay_pdf, "--profile", "classroom", env=env)
        joined = " ".join(run("pdftotext", decay_pdf, "-").stdout.split())
        for text in ("0 of 1 days pass (mean below 1500 ppm, no run above 2000 ppm over 20 min)",
                     "below 1000 ppm 0.0 %, 1000-2000 ppm 100.0 %, above 2000 ppm 0.0 %",
                     "Rebreathed fraction (occupied)", "05/01/2026 15:30", "05/01/2026 16:44",
                     "Air changes/h", "Peak (ppm)", "Longest run above"):
            if text not in joined:
                failures.append(f"report: '{text}' is not whole in the PDF's text")

        # One date form throughout: the tables' dd/mm/yyyy, the assessment's ISO times too.
        for name, text in (("decay", joined), ("cold-chain", fridge_text)):
            if re.search(r"\b\d{4}-\d\d-\d\d\b", text):
                failures.append(f"report {name}: an ISO date beside the tables' dd/mm/yyyy")

        # Failures say why and leave nothing behind.
        for target in (tmp, os.path.join(tmp, "missing", "r.pdf")):
            result = run(CLI, "report", record, "-o", target, env=env, check=False)
            if result.returncode != 1 or ": report failed: " not in result.stderr:
                failures.append(f"report -o {target}: {result.returncode} {result.stderr!r}")
        result = run(CLI, "report", record, "-o", pdf, "--page", "a5", env=env, check=False)
        if result.returncode != 2:
            failures.append(f"report --page a5: exit {result.returncode}")
        leftovers = [f for f in os.listdir(tmp) if f.startswith(".")]
        if leftovers:
            failures.append(f"report: temporary files left: {leftovers}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
