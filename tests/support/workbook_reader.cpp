/*
 * Reads a workbook by passing it to a Python script as a temporary file and parsing the JSON
 * printed, in which cells are then looked up.
 */
#include "tests/support/workbook_reader.hpp"

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"

namespace market::test {

nlohmann::json read_workbook(const std::string& bytes) {
  const TempDir folder;
  const auto file = folder.path() / "kitap.xlsx";
  write_text(file, bytes);
  // 2>&1 merges the script's error text into the output, so a traceback fails to parse and shows
  // up in the test failure.
  const std::string command = std::string("/usr/bin/python3 ") + MARKET_TEST_SUPPORT +
                              "/xlsx_cells.py '" + file.string() + "' 2>&1";
  // Declared after folder, so pclose waits for the script before the folder is removed.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    ADD_FAILURE() << "could not start " << command;
    return nullptr;
  }
  std::string out;
  char chunk[4096];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) out.append(chunk, n);
  nlohmann::json parsed = nlohmann::json::parse(out, nullptr, false);
  if (parsed.is_discarded()) ADD_FAILURE() << "the reader said: " << out;
  return parsed.is_discarded() ? nullptr : parsed;
}

nlohmann::json workbook_cell(const nlohmann::json& workbook, int row, int col) {
  for (const nlohmann::json& cell : workbook["cells"]) {
    if (cell["row"] == row && cell["col"] == col) return cell;
  }
  return nullptr;
}

}  // namespace market::test
