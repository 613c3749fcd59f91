/*
 * Builds the JSON view of one document from three reads: the document row, its lines and the
 * documents that point back at it. The row is fetched first, so a failed lookup ends the call
 * before the other two queries run. Saving, status changes and quote conversion call order_full
 * after their commit, so their answer comes from the stored rows and not from the request.
 */
#include "market/services/orders/detail.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"
#include "market/services/master/costs.hpp"

namespace market::services {
namespace {

using nlohmann::json;

json lines_of(Ctx& ctx, const db::Row& doc) {
  json out = json::array();
  for (const db::RowPtr& line : ctx.q(db::models::doc_lines(), false)
                                    .where("doc_id", doc.id())
                                    .order_by("sort")
                                    .order_by("created_at")
                                    .all()) {
    json record = to_dict(*line);
    // Both figures are thousandths of a unit: 5000 ordered with 2000 delivered leaves 3000 open,
    // while 6000 delivered gives 0 instead of -1000.
    record["open"] = std::max<std::int64_t>(line->integer("qty") - line->integer("delivered"), 0);
    // Has to follow to_dict, which has already copied the cost. The key stays in place as null, so
    // the record has the same shape for every caller.
    if (!sees_cost(ctx)) record["cost"] = nullptr;
    out.push_back(std::move(record));
  }
  return out;
}

json related_to(Ctx& ctx, const db::Row& doc) {
  json out = json::array();
  // Follows order_id backwards: a converted quote names its order, so the order lists the quote
  // here, while the quote shows the order only in its own order_id column.
  for (const db::RowPtr& other : ctx.q(db::models::documents())
                                     .where("order_id", doc.id())
                                     .where("status", db::Cmp::ne, "iptal")
                                     .order_by("date")
                                     .order_by("created_at")
                                     .all()) {
    out.push_back({{"id", other->id()},
                   {"no", other->text("no")},
                   {"doc_type", other->text("doc_type")},
                   {"date", other->text("date")},
                   {"total", other->integer("total")}});
  }
  return out;
}

}  // namespace

json order_full(Ctx& ctx, std::string_view doc_id) {
  const db::RowPtr doc = ctx.get(db::models::documents(), doc_id, "Belge");
  json out = to_dict(*doc);
  out["lines"] = lines_of(ctx, *doc);
  out["related"] = related_to(ctx, *doc);
  return out;
}

}  // namespace market::services
