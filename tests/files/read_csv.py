# Reads a CSV of Kinovex's export back with Python's csv module, as a
# spreadsheet script would, and prints "ROWS COLUMNS" and then every cell of
# the table as Python reads it (numbers as repr of float, empty cells as -),
# one row a line, so the calling test compares them with the analysis.
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
widths = {len(r) for r in rows}
print(len(rows), widths.pop() if len(widths) == 1 else -1)
for r in rows[1:]:
    print(" ".join(repr(float(c)) if c else "-" for c in r))
