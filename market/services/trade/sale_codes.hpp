#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "market/core/codes/scale_settings.hpp"
#include "market/db/row.hpp"

namespace market::services {

// Units of one lot and expiry date read off serial-numbered codes.
struct LotGroup {
  std::string lot;  // empty when the codes name none
  std::string skt;  // YYYY-MM-DD, empty when the codes carry none
  std::int64_t qty;

  bool operator==(const LotGroup&) const = default;
};

struct VerifiedCodes {
  std::vector<std::string> codes;    // the scanned texts kept, trimmed, in scan order
  std::vector<std::string> serials;  // GS1 serial numbers, in scan order
  std::vector<LotGroup> lots;        // one group per lot and expiry, in order of first serial
};

// Checks that what was scanned for a line of `qty` thousandths belongs to `product`.
// Texts are trimmed of Unicode white space and the information separators scanners add, and
// read as valid UTF-8 (bytes that are not become U+FFFD); empty ones are dropped. A text
// belongs to the product when its GS1 GTIN (with or without a leading zero) or its plain
// barcode equals the product's barcode, GTIN or code (a 14-character one also without its
// leading zero), or, for a scale item with a PLU, when it is a scale label under `scale`
// naming that PLU. Each serial-numbered GS1 code is one unit.
//
// Refusals (core::BizError, code "barkod" unless said): nothing scanned while `required`; a
// code of another product (its text cut to 40 characters); a serial scanned twice; a code
// whose expiry date is before today (code "hata"); serial-numbered codes mixed with others, or
// a quantity that is not one unit per serial.
VerifiedCodes verify_codes(const db::Row& product, std::int64_t qty,
                           const std::vector<std::string>& scanned, bool required,
                           const core::scale::Settings& scale);

}  // namespace market::services
