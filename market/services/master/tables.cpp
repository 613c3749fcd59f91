/*
 * Holds the fixed list of master tables with the permission each needs, and finds an entry by
 * name. The list is joined with the schema's declarations once, on the first lookup, and later
 * lookups scan the finished array.
 */
#include "market/services/master/tables.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "market/db/models/registry.hpp"

namespace market::services {
namespace {

struct Entry {
  std::string_view name;
  std::string_view permission;
};

constexpr std::array<Entry, 8> MASTER{{
    {"products", "product.manage"},
    {"parties", "party.manage"},
    {"categories", "product.manage"},
    {"warehouses", "settings.manage"},
    {"cash_accounts", "settings.manage"},
    {"expense_categories", "cash.manage"},
    {"campaigns", "product.manage"},
    {"price_lists", "product.manage"},
}};

std::array<MasterTable, MASTER.size()> build() {
  std::array<MasterTable, MASTER.size()> out{};
  for (std::size_t i = 0; i < MASTER.size(); ++i) {
    const db::Table* table = db::models::find_table(MASTER[i].name);
    // Fails the lookup loudly if a listed name has no declaration, so `table` is never null in a
    // returned entry.
    if (!table) throw std::logic_error("undeclared master table " + std::string(MASTER[i].name));
    out[i] = {MASTER[i].name, MASTER[i].permission, table};
  }
  return out;
}

}  // namespace

const MasterTable* find_master(std::string_view name) {
  // A local static is initialised once even when threads race. The returned pointers point into it
  // and stay valid after the call.
  static const std::array<MasterTable, MASTER.size()> tables = build();
  for (const MasterTable& t : tables) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace market::services
