/*
 * Reads a comma-separated type list and builds the document list as one query. Each filter field
 * left empty adds no condition, so the conditions present are those the caller asked for, and the
 * row limit applies in either case.
 */
#include "market/services/documents/list.hpp"

#include <algorithm>

#include "market/core/text/ascii.hpp"
#include "market/db/models/transactions.hpp"

namespace market::services {

std::vector<std::string> doc_types_of(const std::string& list) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= list.size()) {
    // After the last comma find returns npos, which min cuts to the text's size, so from ends one
    // past it and the loop stops. For "a,b" comma is 1, then 3, and from ends at 4.
    const std::size_t comma = std::min(list.find(',', from), list.size());
    std::string type = core::trim(std::string_view(list).substr(from, comma - from));
    if (!type.empty()) out.push_back(std::move(type));
    from = comma + 1;
  }
  return out;
}

std::vector<db::RowPtr> list_documents(Ctx& ctx, const DocFilter& filter) {
  db::Query query = ctx.q(db::models::documents());
  if (!filter.types.empty()) {
    query.where_in("doc_type", std::vector<db::Value>(filter.types.begin(), filter.types.end()));
  }
  if (!filter.party_id.empty()) query.where("party_id", filter.party_id);
  if (!filter.date_from.empty()) query.where("date", db::Cmp::ge, filter.date_from);
  // As text, "2024-05-01T23:59" sorts before "2024-05-01T99", so the whole last day is kept.
  if (!filter.date_to.empty()) query.where("date", db::Cmp::le, filter.date_to + "T99");
  if (!filter.status.empty()) query.where("status", filter.status);
  if (!filter.q.empty()) {
    query.where_contains({"no", "party_name", "supplier_doc_no", "recete_no"}, filter.q);
  }
  query.order_by("date", db::Order::desc).order_by("created_at", db::Order::desc);
  // A limit of -1 becomes 0 and 5000 becomes 3000.
  query.limit(std::clamp<std::int64_t>(filter.limit, 0, MAX_DOC_ROWS));
  return query.all();
}

}  // namespace market::services
