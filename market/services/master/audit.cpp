/*
 * Reads the newest audit entries in the context's scope and returns them as a JSON array. The
 * permission check comes first, so a refused caller causes no query, and no rows gives an empty
 * array, not null.
 */
#include "market/services/master/audit.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"

namespace market::services {

nlohmann::json audit_rows(Ctx& ctx, std::int64_t limit) {
  ctx.need("reports.view");
  const auto rows = ctx.q(db::models::audit_log())
                        .order_by("created_at", db::Order::desc)
                        .limit(std::clamp<std::int64_t>(limit, 1, 2000))
                        .all();
  nlohmann::json out = nlohmann::json::array();
  for (const db::RowPtr& row : rows) out.push_back(to_dict(*row));
  return out;
}

}  // namespace market::services
