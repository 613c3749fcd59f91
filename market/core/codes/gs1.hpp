#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace market::core::gs1 {

// The group separator that ends a variable-length field of a GS1 element string.
inline constexpr char32_t GS = 0x1D;

// What a scanned text says: a GS1 element string (one holding AI 01) or a plain barcode.
// All texts are valid UTF-8 even when the scan was not (see `parse`).
struct Record {
  std::string raw;  // the scan less surrounding white space, before anything else changed
  bool is_gs1 = false;

  // GS1 only.
  std::string gtin;                   // data of AI 01 as found (normally 14 digits)
  std::string ean13;                  // `gtin` less a leading "0"
  std::optional<std::string> serial;  // AI 21
  std::optional<std::string> lot;     // AI 10
  std::optional<std::string> skt;     // expiry, AI 17, as YYYY-MM-DD; null when absent or malformed
  std::optional<std::string> uretim;  // production date, AI 11, likewise

  // Plain only: the text after symbology-identifier removal and separator normalisation.
  std::string barcode;
};

// Reads whatever a scanner delivered: a raw element string (optionally behind a symbology
// identifier "]d2", "]C1", "]Q3" or "]e0", with GS, "<GS>" or "|" as separators), the
// parenthesised form "(01)...(21)...", or anything else, which is a plain barcode. Lengths
// count code points; bytes that are not UTF-8 are read as U+FFFD.
//
// Never throws for any input and never reads outside it: an unknown AI ends the walk with
// what was found so far, a field cut short by the end of the text keeps what is there, and a
// date that is not six digits is null. Check digits are not verified: deciding what a code
// means is the callers' business.
//
// Dates (AI 17, AI 11): YYMMDD becomes 20YY-MM-DD; day 00 means the last day of the month,
// leap years counted, month 00 counting as January for that but written unchanged (270000
// gives 2027-00-31). Month and day are otherwise not checked, except that day 00 in a month
// above 12, which names no month, gives null.
Record parse(std::string_view raw);

// What a product lookup searches for, in this order: `gtin` then `ean13` for a GS1 code,
// otherwise `barcode`; empty texts left out, and `ean13` too when it equals `gtin`.
std::vector<std::string> lookup_keys(const Record& record);

// The JSON form of the record: `raw` and `is_gs1`, then either `gtin`, `serial`, `lot`,
// `skt`, `uretim` and `ean13` (absent values as null) or `barcode`.
void to_json(nlohmann::json& out, const Record& record);

}  // namespace market::core::gs1
