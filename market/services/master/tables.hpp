#pragma once

#include <string_view>

#include "market/db/schema/table.hpp"

namespace market::services {

// One table that the generic master-data endpoints list, read, save and delete.
struct MasterTable {
  std::string_view name;        // its name in the path, which is also the declared table's
  std::string_view permission;  // needed to save or delete its records
  const db::Table* table;       // the declaration; lives for the whole process
};

// The master-data table called `name`, or nullptr when `name` is not one of the fixed list
// (products, parties, categories, warehouses, cash_accounts, expense_categories, campaigns,
// price_lists). `name` is only compared with that list, and the declaration comes from the
// schema, so no text of a request ever becomes an SQL name. Safe from any thread.
const MasterTable* find_master(std::string_view name);

}  // namespace market::services
