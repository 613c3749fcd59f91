#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "market/db/schema/column.hpp"

namespace market::db {

// A non-unique index over one or more columns.
struct Index {
  std::string name;
  std::vector<std::string> columns;
};

// One declared table: the single source of its columns, their order, defaults, types and
// indexes. Everything else (CREATE TABLE, migration, inserts, selects, coercion, a row's
// JSON form) is derived from it. Immutable once built; safe to share between threads.
class Table {
 public:
  // `primary_key` names one of `columns`. Each column marked indexed gets an index named
  // "ix_{table}_{column}", after which come `composite`. Throws std::invalid_argument for a
  // duplicate column name or an index naming an undeclared column.
  Table(std::string name, std::vector<Column> columns, std::string primary_key,
        std::vector<Index> composite = {}, bool synced = false);

  const std::string& name() const { return name_; }
  const std::vector<Column>& columns() const { return columns_; }
  const std::vector<Index>& indexes() const { return indexes_; }
  // A synchronised table: it carries the SyncMixin columns and its rows are stamped.
  bool synced() const { return synced_; }

  // Position of `column` in `columns()`; throws std::invalid_argument when not declared.
  std::size_t index_of(std::string_view column) const;
  // The column, or nullptr when not declared.
  const Column* find(std::string_view column) const;
  bool has(std::string_view column) const { return find(column) != nullptr; }

  std::size_t primary_key_index() const { return primary_key_; }
  const Column& primary_key() const { return columns_[primary_key_]; }
  // Every column's quoted name in declaration order, comma-separated: built once, since
  // every read and insert of the table names them all.
  const std::string& quoted_columns() const { return quoted_columns_; }
  // Column positions in the order of the columns' names.
  const std::vector<std::size_t>& positions_by_name() const { return positions_by_name_; }

 private:
  std::string name_;
  std::vector<Column> columns_;
  // Hashed: every read or write of a row's column by name looks its position up here.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> positions_;
  std::size_t primary_key_ = 0;
  std::vector<Index> indexes_;
  bool synced_ = false;
  std::string quoted_columns_;
  std::vector<std::size_t> positions_by_name_;
};

// The columns every synchronised row carries after its own, in this order: `id`, `org_id`,
// `branch_id`, `hlc`, `deleted`, `seq`, `created_at`, `updated_at`.
std::vector<Column> sync_mixin_columns();

// A synchronised table: `own` columns, then the SyncMixin columns; primary key `id`. Besides
// `composite` it has the index (`org_id`, `seq`) that an organisation's pull reads by.
Table synced_table(std::string name, std::vector<Column> own, std::vector<Index> composite = {});

// A service table whose first column is its primary key.
Table service_table(std::string name, std::vector<Column> columns);

}  // namespace market::db
