/*
 * Supplies a fixed sale in the shape build_receipt reads, with amounts in hundredths of a lira and
 * the quantity in thousandths, so a printer can be tried without a stored document.
 */
#include "market/hw/printer/test_document.hpp"

namespace market::hw {

nlohmann::json test_receipt_document() {
  return {
      {"doc_type", "satis"},
      {"no", "TEST-0001"},
      {"date", "2026-01-01T00:00:00"},
      {"party_name", "Deneme çiftçi"},
      {"lines",
       {{{"name", "Test ürünü ĞÜŞİÖÇ ğüşıöç"},
         {"qty", 1000},
         {"unit", "lt"},
         {"price", 12345},
         {"total", 12345},
         {"lot", "L123"},
         {"skt", "2027-12-31"},
         {"codes", nlohmann::json::array()}}}},
      {"kdv", 1122},
      {"total", 12345},
      {"payments", nlohmann::json::array()},
  };
}

}  // namespace market::hw
