/*
 * Turns a list of columns into a table description with its lookups computed up front: positions
 * by name, the quoted column list, the indexes and a name-sorted order. Faulty declarations throw
 * in the constructor, before a table exists. Two builders sit on top: one appends the
 * synchronisation columns and their index, the other takes the key from the first column.
 */
#include "market/db/schema/table.hpp"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "market/db/sql.hpp"

namespace market::db {

Table::Table(std::string name, std::vector<Column> columns, std::string primary_key,
             std::vector<Index> composite, bool synced)
    : name_(std::move(name)), columns_(std::move(columns)), synced_(synced) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!positions_.emplace(columns_[i].name, i).second) {
      throw std::invalid_argument("duplicate column " + name_ + "." + columns_[i].name);
    }
    quoted_columns_ += (i == 0 ? "" : ",") + quote_ident(columns_[i].name);
    if (columns_[i].has_index) {
      indexes_.push_back(Index{"ix_" + name_ + "_" + columns_[i].name, {columns_[i].name}});
    }
  }
  positions_by_name_.resize(columns_.size());
  // Positions are sorted, not the columns themselves: columns named b, c, a give 2, 0, 1, while
  // columns_ keeps its declared order.
  std::iota(positions_by_name_.begin(), positions_by_name_.end(), std::size_t{0});
  std::sort(positions_by_name_.begin(), positions_by_name_.end(),
            [this](std::size_t a, std::size_t b) { return columns_[a].name < columns_[b].name; });
  primary_key_ = index_of(primary_key);
  for (Index& index : composite) {
    // Called only for its exception, which rejects an index over an undeclared column.
    for (const std::string& column : index.columns) index_of(column);
    indexes_.push_back(std::move(index));
  }
}

std::size_t Table::index_of(std::string_view column) const {
  auto it = positions_.find(column);
  if (it == positions_.end()) {
    throw std::invalid_argument("no column " + name_ + "." + std::string(column));
  }
  return it->second;
}

const Column* Table::find(std::string_view column) const {
  auto it = positions_.find(column);
  return it == positions_.end() ? nullptr : &columns_[it->second];
}

std::vector<Column> sync_mixin_columns() {
  return {
      text("id").def(Computed::uid),
      text("org_id").required().indexed(),
      text("branch_id").nullable().indexed(),
      text("hlc"),
      boolean("deleted"),
      integer("seq").indexed(),
      text("created_at").def(Computed::now_iso),
      text("updated_at").def(Computed::now_iso),
  };
}

Table synced_table(std::string name, std::vector<Column> own, std::vector<Index> composite) {
  // An own column that reuses one of these names, such as id, makes the constructor throw.
  for (Column& c : sync_mixin_columns()) own.push_back(std::move(c));
  // A pull reads one organisation's rows above its cursor in `seq` order; on the cloud `seq`
  // is one sequence for every organisation, so without this a pull walks every row that any
  // organisation wrote since the cursor.
  composite.push_back(Index{"ix_" + name + "_org_seq", {"org_id", "seq"}});
  // name may be moved only here, after the index name above was built from it.
  return Table(std::move(name), std::move(own), "id", std::move(composite), /*synced=*/true);
}

Table service_table(std::string name, std::vector<Column> columns) {
  // Copied before columns is moved from, and at throws std::out_of_range for an empty list.
  std::string primary_key = columns.at(0).name;
  return Table(std::move(name), std::move(columns), std::move(primary_key));
}

}  // namespace market::db
