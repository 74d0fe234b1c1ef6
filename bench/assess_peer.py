#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""The assessment's figures in numpy and pandas, for the assessment benchmark to stand beside:
the same synthetic minutes as bench/assess_bench.cpp, the classroom's days, bands, rebreathed
fraction and weekday-hour map, the cold chain's excursions and 24-hour MKT, the collection's
PI, TWPI and LM. Prints the CPU milliseconds of each, data made before the clock starts."""
import sys
import time

import numpy as np
import pandas as pd


def minutes(count):
    i = np.arange(count)
    minute, day = i % 1440, i // 1440 % 7
    occupied = (day < 5) & (minute >= 540) & (minute < 930)
    co2 = np.empty(count)
    value = 450.0
    noise_in, noise_out = (i * 7919 % 31 - 15), (i * 104729 % 7 - 3)
    for k in range(count):  # the same recurrence as the C++ benchmark's data
        value = value + (1300 - value) * 0.1 + noise_in[k] if occupied[k] else 420 + (value - 420) * 0.97 + noise_out[k]
        co2[k] = value
    t = 1709510400 + 60 * i
    return pd.DataFrame({"time": pd.to_datetime(t, unit="s"), "co2": np.round(co2),
                         "temperature": 5 + 2 * np.sin(i / 300.0), "humidity": 50 + 12 * np.sin(i / 900.0)})


def classroom(df):
    w = 60.0
    occ = (df.time.dt.weekday < 5) & (df.time.dt.hour * 60 + df.time.dt.minute).between(540, 929)
    o = df[occ]
    days = o.groupby(o.time.dt.date)
    mean = days.co2.mean()
    above = o.co2 > 2000
    run_id = (above != above.shift()).cumsum()
    runs = o[above].groupby([o.time.dt.date[above], run_id[above]]).size() * w
    longest = runs.groupby(level=0).max().reindex(mean.index, fill_value=0)
    passes = (mean < 1500) & (longest <= 20 * 60)
    bands = np.histogram(o.co2, bins=[-np.inf, 1000, 2000 + 1e-9, np.inf])[0] / len(o)
    rebreathed = ((o.co2 - 420) / 38000).mean()
    heat = df.groupby([df.time.dt.weekday, df.time.dt.hour]).co2.mean()
    return passes, bands, rebreathed, heat


def cold_chain(df):
    t = df.temperature.to_numpy()
    outside = (t < 2) | (t > 8)
    side = np.where(t > 8, 1, np.where(t < 2, -1, 0))
    starts = np.flatnonzero(outside & np.r_[True, side[1:] != side[:-1]])
    degree = np.where(t > 8, t - 8, np.where(t < 2, 2 - t, 0)) / 60
    excursions = np.add.reduceat(degree, starts) if len(starts) else []
    a = 10000.0
    terms = np.exp(-a / (t + 273.15) + a / 281.15)
    window = np.convolve(terms, np.ones(1440), "valid") / 1440
    mkt = a / (a / 281.15 - np.log(window)) - 273.15
    return len(excursions), mkt.max(), (~outside).mean()


def collection(df):
    t, rh = df.temperature.to_numpy() + 273.15, df.humidity.to_numpy()
    pi = np.exp((95220 - 134.9 * rh) / (8.314 * t) + 0.0284 * rh - 28.023) / 365
    lm = (50 / rh) ** 1.3 * np.exp(100000 / 8.314 * (1 / t - 1 / 293.15))
    return len(pi) / np.sum(1 / pi), len(lm) / np.sum(1 / lm)


for count in (20000, 525600):
    df = minutes(count)
    for name, run in (("classroom", classroom), ("cold_chain", cold_chain), ("collection", collection)):
        best = None
        for _ in range(5):
            start = time.process_time()
            run(df)
            spent = time.process_time() - start
            best = spent if best is None else min(best, spent)
        print(f"peer {name}/{count}: {best * 1000:.1f} ms CPU")
sys.stdout.flush()
