/*
 * Runs a single query over the documents, narrowed by whichever filter fields are filled in, and
 * returns the header rows without their lines.
 */
#include "market/services/orders/list.hpp"

#include "market/db/models/transactions.hpp"

namespace market::services {

nlohmann::json list_orders(Ctx& ctx, const OrderFilter& filter) {
  db::Query query = ctx.q(db::models::documents()).where("doc_type", filter.type);
  // As a filter, "acik" covers more than the status of that name, so partly delivered and approved
  // documents appear too. No filter value selects the status acik alone.
  if (filter.status == "acik") {
    query.where_in("status", {db::Value("acik"), db::Value("kismi"), db::Value("onaylandi")});
  } else if (!filter.status.empty()) {
    query.where("status", filter.status);
  }
  if (!filter.q.empty()) query.where_contains({"no", "party_name"}, filter.q);
  // The limit applies after the sort, so when there are too many matches the oldest drop out.
  query.order_by("date", db::Order::desc)
      .order_by("created_at", db::Order::desc)
      .limit(MAX_ORDER_ROWS);
  nlohmann::json out = nlohmann::json::array();
  for (const db::RowPtr& doc : query.all()) out.push_back(to_dict(*doc));
  return out;
}

}  // namespace market::services
