/*
 * Keeps a serial-numbered unit from being sold twice, within one sale or against earlier
 * documents. `take` receives a line's serials, loads the product's past through `sold` when first
 * needed, and tests each serial against both. What was taken and what was loaded live in the
 * object, so one instance must serve all lines of a sale.
 */
#include "market/services/trade/sale_serials.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"

namespace market::services {
namespace {

using db::quote_ident;

}  // namespace

std::map<std::string, int> SaleSerials::sold(const std::string& product_id) {
  // Values are bound in the order of the `?` marks, so a new condition needs its value at the
  // matching place in the list passed to `select`.
  const std::string sql = "SELECT l." + quote_ident("serials") + ", d." + quote_ident("doc_type") +
                          " FROM " + quote_ident(db::models::doc_lines().name()) + " l JOIN " +
                          quote_ident(db::models::documents().name()) + " d ON d." +
                          quote_ident("id") + " = l." + quote_ident("doc_id") + " WHERE l." +
                          quote_ident("org_id") + " = ? AND l." + quote_ident("product_id") +
                          " = ? AND l." + quote_ident("deleted") + " = ? AND d." +
                          quote_ident("deleted") + " = ? AND d." + quote_ident("status") +
                          " <> ? AND d." + quote_ident("doc_type") + " IN (?, ?)";
  std::map<std::string, int> out;
  const auto rows =
      ctx_.db.select(sql, {ctx_.org_id, product_id, false, false, "iptal", "satis", "satis_iade"});
  for (const auto& row : rows.rows) {
    if (row[0].is_null()) continue;
    const db::Json serials =
        row[0].kind() == db::ValueKind::json ? row[0].as_json() : db::Json::parse(row[0].as_text());
    // The query admits only two document types, so what is not `satis` is a return. Sold, returned
    // and sold again gives 1 - 1 + 1 = 1, which blocks another sale; a count of 0 does not.
    const int step = row[1].as_text() == "satis" ? 1 : -1;
    for (const db::Json& serial : serials) {
      if (serial.is_string()) out[serial.get<std::string>()] += step;
    }
  }
  return out;
}

void SaleSerials::take(const db::Row& product, const std::vector<std::string>& serials) {
  if (serials.empty()) return;
  const std::string& name = product.text("name");
  auto [known, fresh] = sold_.try_emplace(product.id());
  if (fresh) known->second = sold(product.id());
  for (const std::string& serial : serials) {
    // `emplace` reports false for a pair already present, which also catches a serial repeated
    // within this same list.
    if (!taken_.emplace(product.id(), serial).second) {
      throw core::BizError(name + ": aynı karekod iki kez okutulmuş (seri " + serial + ")",
                           "barkod");
    }
    if (const auto it = known->second.find(serial); it != known->second.end() && it->second > 0) {
      throw core::BizError(name + ": bu karekod daha önce satılmış (seri " + serial + ")",
                           "barkod");
    }
  }
}

}  // namespace market::services
