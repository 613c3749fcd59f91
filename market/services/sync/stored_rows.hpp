#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "market/db/session.hpp"

namespace market::services {

// The stored copies of the rows a batch of sync changes names, read in one query per table
// (of any organisation) instead of one per row. A row the batch creates is kept in its slot,
// so a later change of the same id in the batch meets it. Used by one thread.
class StoredRows {
 public:
  // Notes that the row `id` of `table` will be asked for.
  void want(const db::Table& table, const std::string& id);
  // Reads every row noted so far through `session`.
  void load(db::Session& session);
  // The slot of `id`: the stored row, or nullptr until one is put there.
  db::RowPtr& at(const db::Table& table, const std::string& id);

 private:
  struct Wanted {
    std::vector<std::string> ids;
    std::unordered_map<std::string, db::RowPtr> rows;
  };
  std::vector<const db::Table*> order_;
  std::unordered_map<const db::Table*, Wanted> tables_;
};

}  // namespace market::services
