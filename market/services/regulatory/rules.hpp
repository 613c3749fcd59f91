#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"
#include "market/services/trade/sale_settings.hpp"

// The Ministry's rules for plant-protection ("BKÜ") and fertiliser ("GTS") sales: who may
// buy, what must be recorded, and the reporting state a sale starts in.
namespace market::services {

// The regulatory fields a sale document stores.
struct RegulatoryFields {
  std::string buyer_type = "uretici";
  std::string buyer_tc;
  std::string cks_no;
  std::string recete_no;
  std::string sms_code;
  std::string taahhut_no;
  std::string crop;
  double area_dekar = 0;
  std::string target_pest;
  std::string bku_status = "yok";
  std::string gts_status = "yok";

  // The fields by column name, as `documents` takes them.
  Ctx::Fields columns() const;
};

// Checks a basket against the rules and collects the fields the sale stores, or refuses.
// `products` are the basket's products in line order, each once; `input` is the request's
// `regulatory` object (absent keys empty; texts trimmed, `buyer_type` excepted); `party` is
// null for the retail customer, whose stored identity and farmer-registry numbers stand in
// for missing input otherwise.
//
// Refusals (core::BizError, 400), in this order: a banned product; a plant-protection sale to
// a dealer ("depo"); with a party and `tc_zorunlu`, or in strict mode with tracked products,
// an identity number that is missing or invalid (code "tc"); then, in strict mode only, a
// prescription product without a prescription number (code "recete") and a plant-protection
// sale without an SMS code, undertaking or prescription number (code "sms"). An `area_dekar`
// that is neither a number nor decimal text throws std::invalid_argument.
RegulatoryFields check_regulatory(const std::vector<db::RowPtr>& products,
                                  const nlohmann::json& input, const db::Row* party,
                                  const SaleSettings& settings);

}  // namespace market::services
