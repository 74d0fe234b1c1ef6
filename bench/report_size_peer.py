#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""The peer of the report's chart: matplotlib's PDF of the same four curves (temperature,
humidity and dew point on the left axis, CO2 on the right), with a legend, on an A4 page's width.
   report_size_peer.py RECORDS.csv OUT.pdf"""
import csv
import datetime
import sys

import matplotlib

matplotlib.use("pdf")
import matplotlib.pyplot as plt  # noqa: E402


def main():
    times, temperature, humidity, dew, co2 = [], [], [], [], []
    with open(sys.argv[1], newline="") as rows:
        for row in csv.DictReader(rows):
            times.append(datetime.datetime.fromisoformat(row["time"]))
            temperature.append(float(row["temperature"]))
            humidity.append(float(row["humidity"]))
            dew.append(float(row["dew_point"]))
            co2.append(float(row["co2"]))
    figure, left = plt.subplots(figsize=(6.7, 3.1))
    left.plot(times, temperature, label="Temperature (°C)", linewidth=0.8)
    left.plot(times, humidity, label="Relative humidity (%RH)", linewidth=0.8, linestyle="--")
    left.plot(times, dew, label="Dew point (°C)", linewidth=0.8, linestyle=":")
    right = left.twinx()
    right.plot(times, co2, label="CO2 (ppm)", linewidth=0.8, linestyle="-.", color="black")
    left.set_ylabel("Temperature (°C)")
    right.set_ylabel("CO2 (ppm)")
    left.grid(linestyle=":", linewidth=0.4)
    lines = left.get_lines() + right.get_lines()
    left.legend(lines, [line.get_label() for line in lines], fontsize=6, loc="upper right")
    figure.tight_layout()
    figure.savefig(sys.argv[2])


main()
