#pragma once

#include <filesystem>
#include <string>

#include "market/services/reports/report_result.hpp"

// A report as an XLSX workbook for download: one sheet "Rapor" with the title, the column
// headings, one row per report row and, when the report has totals, a bold "TOPLAM" row.
// Money is written in lira (kuruş ÷ 100) with the lira format, quantities in units (÷ 1000);
// every text is a string cell, so a text that looks like a formula stays text. Pure apart from
// the files it writes; safe from any thread.
namespace market::services {

// The media type of the workbook.
inline constexpr const char* XLSX_MEDIA_TYPE =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// Writes the workbook of `result` to `path` (replaced when it exists), streaming the rows in
// libxlsxwriter's constant-memory mode so that memory does not grow with the row count.
// Throws std::runtime_error when the workbook cannot be written.
void write_spreadsheet(const ReportResult& result, const std::filesystem::path& path);

// The bytes of that workbook, written through a temporary file of the system's temporary
// folder that is removed however this ends.
std::string spreadsheet_bytes(const ReportResult& result);

}  // namespace market::services
