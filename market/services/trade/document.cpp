/*
 * Builds the JSON record of a document with its lines, payments and instalments. doc_full loads
 * the rows and hands them to doc_record, which a caller holding the rows can also use directly.
 * Both ways therefore share one layout and one rule for hiding costs.
 */
#include "market/services/trade/document.hpp"

#include "market/db/models/transactions.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/master/costs.hpp"

namespace market::services {
namespace {

using nlohmann::json;

std::vector<db::RowPtr> rows_of(Ctx& ctx, const db::Table& table, const std::string& doc_id,
                                std::initializer_list<const char*> order) {
  db::Query query = ctx.q(table, false).where("doc_id", doc_id);
  // The first column leads and later ones break ties: lines with equal `sort` follow `created_at`.
  for (const char* column : order) query.order_by(column);
  return query.all();
}

json dicts(const std::vector<db::RowPtr>& rows) {
  json out = json::array();
  for (const db::RowPtr& row : rows) out.push_back(to_dict(*row));
  return out;
}

}  // namespace

// The rows are put out in the order given and not sorted here, so the caller must pass them in the
// record's order.
json doc_record(Ctx& ctx, const db::Row& doc, const std::vector<db::RowPtr>& lines,
                const std::vector<db::RowPtr>& payments,
                const std::vector<db::RowPtr>& installments) {
  json out = to_dict(doc);
  out["lines"] = dicts(lines);
  if (!sees_cost(ctx)) {
    // The cost is blanked in the JSON copy only; the rows keep it. The key stays, so a line has
    // the same shape for every user.
    for (json& line : out["lines"]) line["cost"] = nullptr;
  }
  out["payments"] = dicts(payments);
  out["installments"] = dicts(installments);
  // Without a party the `party_balance` key is left out altogether, not set to null.
  if (!doc.is_null("party_id") && !doc.text("party_id").empty()) {
    out["party_balance"] = party_balance(ctx, doc.text("party_id"));
  }
  return out;
}

json doc_full(Ctx& ctx, std::string_view doc_id) {
  // Fetched first, so a document that cannot be found is refused before its rows are queried.
  db::RowPtr doc = ctx.get(db::models::documents(), doc_id, "Belge");
  return doc_record(ctx, *doc,
                    rows_of(ctx, db::models::doc_lines(), doc->id(), {"sort", "created_at"}),
                    rows_of(ctx, db::models::cash_moves(), doc->id(), {"created_at", "seq"}),
                    rows_of(ctx, db::models::installments(), doc->id(), {"no"}));
}

}  // namespace market::services
