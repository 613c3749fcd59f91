/*
 * Lists portfolio items with the names of their parties. The items are read first, the party ids
 * they mention are gathered, and one further query fetches the names, so the number of queries
 * does not grow with the number of items.
 */
#include "market/services/money/checks/check_list.hpp"

#include <map>
#include <set>
#include <vector>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"

namespace market::services {
namespace {

// An item that was never endorsed has no endorsed_to; the empty string stands for that, and
// callers skip it or find no name for it.
std::string id_in(const db::Row& item, std::string_view column) {
  return item.is_null(column) ? "" : item.text(column);
}

// Party id → name for every party the items name, read in one query; a deleted party keeps
// its name.
std::map<std::string, std::string> party_names(Ctx& ctx, const std::vector<db::RowPtr>& items) {
  // The set sends each id once, even when many items share a party or one party is both giver and
  // endorsee.
  std::set<std::string> distinct;
  for (const db::RowPtr& item : items) {
    for (const char* column : {"party_id", "endorsed_to"}) {
      const std::string id = id_in(*item, column);
      if (!id.empty()) distinct.insert(id);
    }
  }
  std::map<std::string, std::string> names;
  // With no ids there is nothing to look up, so the second query is skipped.
  if (distinct.empty()) return names;
  const std::vector<db::Value> ids(distinct.begin(), distinct.end());
  for (const db::RowPtr& party :
       ctx.q(db::models::parties(), false, true).where_in("id", ids).all()) {
    names.emplace(party->id(), party->text("name"));
  }
  return names;
}

std::string name_of(const std::map<std::string, std::string>& names, const std::string& id) {
  const auto it = names.find(id);
  return it == names.end() ? "" : it->second;
}

}  // namespace

nlohmann::json list_checks(Ctx& ctx, const std::string& status) {
  db::Query query = ctx.q(db::models::checks(), false);
  if (!status.empty()) query.where("status", status);
  // The limit applies after filtering and sorting, so when more items match than the limit allows,
  // those due latest are left out.
  const std::vector<db::RowPtr> items =
      query.order_by("due_date").order_by("created_at").limit(MAX_CHECK_ROWS).all();
  const std::map<std::string, std::string> names = party_names(ctx, items);
  nlohmann::json out = nlohmann::json::array();
  for (const db::RowPtr& item : items) {
    nlohmann::json row = to_dict(*item);
    row["party_name"] = name_of(names, id_in(*item, "party_id"));
    row["endorsed_name"] = name_of(names, id_in(*item, "endorsed_to"));
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace market::services
