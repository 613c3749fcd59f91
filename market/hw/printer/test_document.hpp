#pragma once

#include <nlohmann/json.hpp>

namespace market::hw {

// The document of a test print: sale "TEST-0001" of 2026-01-01 to "Deneme çiftçi", one line
// of 1 lt "Test ürünü ĞÜŞİÖÇ ğüşıöç" at 123,45 with lot "L123" expiring 2027-12-31, VAT
// 11,22, no payments. Its name shows whether the printer prints Turkish letters.
nlohmann::json test_receipt_document();

}  // namespace market::hw
