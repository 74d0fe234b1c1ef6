#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""pandas' to_json of the same record rows: the median in-process time (ms) of writing them to a
file and of making the text alone. Usage: json_peer.py EXPORT.json OUT.json RUNS"""
import json
import sys
import time

import pandas as pd


def median_ms(run, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    times.sort()
    return times[len(times) // 2] * 1000


def main():
    source, target, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(source, encoding="utf-8") as f:
        frame = pd.DataFrame(json.load(f)["records"])
    to_file = median_ms(lambda: frame.to_json(target, orient="records"), runs)
    to_text = median_ms(lambda: frame.to_json(orient="records"), runs)
    print("%.2f %.2f" % (to_file, to_text))


main()
