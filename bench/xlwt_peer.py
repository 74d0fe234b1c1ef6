#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""The same .xls cells written by xlwt, the reference writer of the format, timed from the cells
in memory to the file on disk: the record table and summary are read from our text export."""
import sys
import time

import xlwt

NUMBER_COLUMNS = {0, 2, 3, 4, 5}


def read_tables(text_export):
    with open(text_export, encoding="utf-16") as text:
        lines = text.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith('"Record"'))
    summary = [line.split(",", 1) for line in lines[:start]]
    titles = [t.strip('"') for t in lines[start].split(",")]
    rows = []
    for line in lines[start + 1:]:
        cells = line.split(",")
        rows.append([float(c) if i in NUMBER_COLUMNS and c else c for i, c in enumerate(cells)])
    return summary, titles, rows


def write(path, summary, titles, rows):
    book = xlwt.Workbook(encoding="utf-8")
    data = book.add_sheet("Data Record")
    for c, title in enumerate(titles):
        data.write(0, c, title)
    for r, row in enumerate(rows, 1):
        for c, value in enumerate(row):
            if value != "":
                data.write(r, c, value)
    parameters = book.add_sheet("Parameters")
    parameters.write(0, 0, "Item")
    parameters.write(0, 1, "Content")
    for r, (label, content) in enumerate(summary, 1):
        parameters.write(r, 0, label)
        parameters.write(r, 1, content)
    book.save(path)


def main():
    summary, titles, rows = read_tables(sys.argv[1])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    times = []
    for _ in range(runs):
        begin = time.perf_counter()
        write(sys.argv[2], summary, titles, rows)
        times.append(time.perf_counter() - begin)
    print(f"{sorted(times)[len(times) // 2] * 1000:.1f}")


if __name__ == "__main__":
    main()
