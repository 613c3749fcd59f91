/*
 * Gathers the ids a batch names, fetches them in groups and then hands out one slot per id. The
 * order of calls matters: want for the ids, then load, then at. In each table's entry `ids` is the
 * list still to be read, while `rows` keeps the slots.
 */
#include "market/services/sync/stored_rows.hpp"

#include <algorithm>

namespace market::services {
namespace {

constexpr std::size_t IDS_A_QUERY = 1000;

}  // namespace

void StoredRows::want(const db::Table& table, const std::string& id) {
  auto [it, fresh] = tables_.try_emplace(&table);
  if (fresh) order_.push_back(&table);
  // The slot doubles as the duplicate check: an id named twice is queued once.
  if (it->second.rows.try_emplace(id).second) it->second.ids.push_back(id);
}

void StoredRows::load(db::Session& session) {
  for (const db::Table* table : order_) {
    Wanted& wanted = tables_[table];
    // 2500 ids make three queries, of 1000, 1000 and 500.
    for (std::size_t start = 0; start < wanted.ids.size(); start += IDS_A_QUERY) {
      const std::size_t end = std::min(wanted.ids.size(), start + IDS_A_QUERY);
      const std::vector<db::Value> ids(wanted.ids.begin() + static_cast<std::ptrdiff_t>(start),
                                       wanted.ids.begin() + static_cast<std::ptrdiff_t>(end));
      for (db::RowPtr& row : session.query(*table).where_in("id", ids).all()) {
        wanted.rows[row->id()] = std::move(row);
      }
    }
    // A second load then reads only ids noted since, and leaves filled slots alone.
    wanted.ids.clear();
  }
}

db::RowPtr& StoredRows::at(const db::Table& table, const std::string& id) {
  // An id not noted before gets an empty slot here, and a later want would find that slot and not
  // queue it.
  return tables_[&table].rows[id];
}

}  // namespace market::services
