"""Prints what a workbook shows, as JSON, for tests that read back the program's spreadsheets.

Usage: xlsx_cells.py FILE. Output: {"sheets": [names], "cells": [{"row", "col", "value",
"type", "number_format", "bold", "size", "color", "fill_type", "fill"}], "widths": {letter:
width}} for the first sheet, cells in row order. `type` is openpyxl's data type ("s" text,
"n" number, "b" boolean, "f" formula); colours are ARGB texts or null.
"""
import json
import sys

import openpyxl


def colour(c):
    return c.rgb if c is not None and isinstance(c.rgb, str) else None


def main(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None and not cell.has_style:
                continue
            cells.append({
                "row": cell.row,
                "col": cell.column,
                "value": cell.value,
                "type": cell.data_type,
                "number_format": cell.number_format,
                "bold": bool(cell.font.b),
                "size": cell.font.sz,
                "color": colour(cell.font.color),
                "fill_type": cell.fill.fill_type,
                "fill": colour(cell.fill.fgColor) if cell.fill.fill_type else None,
            })
    widths = {k: d.width for k, d in sheet.column_dimensions.items()}
    json.dump({"sheets": book.sheetnames, "cells": cells, "widths": widths}, sys.stdout,
              ensure_ascii=False, default=str)


if __name__ == "__main__":
    main(sys.argv[1])
