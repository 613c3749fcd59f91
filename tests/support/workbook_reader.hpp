#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace market::test {

// What an independent reader (openpyxl, through tests/support/xlsx_cells.py and Debian's
// python3) sees in the XLSX workbook `bytes`: {"sheets", "cells", "widths"} as that script
// describes. Fails the calling test (and returns null) when the reader cannot open it.
nlohmann::json read_workbook(const std::string& bytes);

// The cell at 1-based `row` and `col` of a read_workbook result, or null when there is none.
nlohmann::json workbook_cell(const nlohmann::json& workbook, int row, int col);

}  // namespace market::test
