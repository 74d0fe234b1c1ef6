# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints every cell of an .xlsx workbook as 'sheet|row|column|type|value' lines (openpyxl). A
date cell's value is the text its number format shows."""
import datetime
import re
import sys

import openpyxl

# The tokens of the date formats the exports use; "mm" next to hours or seconds is minutes.
TOKENS = {"yyyy": "%Y", "yy": "%y", "dd": "%d", "hh": "%H", "ss": "%S"}


def shown(value, number_format):
    parts = re.split(r"(yyyy|yy|dd|mm|hh|ss)", number_format)
    out = []
    for i, part in enumerate(parts):
        if part == "mm":
            near = "".join(parts[max(0, i - 2):i + 3])
            out.append("%M" if "hh" in near or "ss" in near else "%m")
        else:
            out.append(TOKENS.get(part, part))
    return value.strftime("".join(out))


book = openpyxl.load_workbook(sys.argv[1], read_only=True)
print("sheets|" + "|".join(book.sheetnames))
for sheet in book.worksheets:
    for r, row in enumerate(sheet.iter_rows()):
        for c, cell in enumerate(row):
            value = cell.value
            if value is None:
                kind, text = "blank", ""
            elif isinstance(value, datetime.datetime):
                kind, text = "date", shown(value, cell.number_format)
            elif isinstance(value, (int, float)):
                kind, text = "number", repr(float(value))
            else:
                kind, text = "text", value
            print(f"{sheet.title}|{r}|{c}|{kind}|{text}")
