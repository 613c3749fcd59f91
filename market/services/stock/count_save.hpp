#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// One counted line as the scanner entered it; the same product and lot may come again.
struct CountLine {
  std::string product_id;
  std::string lot;         // empty: the product as a whole
  nlohmann::json counted;  // units, as core::to_qty reads them
};

struct CountSaveRequest {
  std::vector<CountLine> lines;
  std::optional<std::string> note;  // nullopt: the note stays
};

// Needs "stock.manage". Under the organisation's write lock: the count ("Sayım bulunamadı"
// 404), its warehouse (`branch_warehouse`), then "Sayım kapatılmış" unless it is open. The
// lines replace the saved ones whole ({product_id, lot trimmed, counted in thousandths}; a
// quantity that is no number: "Sayılan miktar geçerli bir sayı değil"); commits and returns
// `count_detail`.
nlohmann::json count_save(Ctx& ctx, const std::string& cid, const CountSaveRequest& request);

}  // namespace market::services
