"""Prints every cell of an .xlsx workbook as 'sheet|row|column|type|value' lines (openpyxl)."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1], read_only=True)
print("sheets|" + "|".join(book.sheetnames))
for sheet in book.worksheets:
    for r, row in enumerate(sheet.iter_rows(values_only=True)):
        for c, value in enumerate(row):
            kind = "blank" if value is None else "number" if isinstance(value, (int, float)) else "text"
            text = "" if value is None else repr(float(value)) if kind == "number" else value
            print(f"{sheet.title}|{r}|{c}|{kind}|{text}")
