#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/models/transactions.hpp"

// The table sets that steer sync and ownership, and the lookup of declared tables by name.
namespace market::db::models {

// The synchronised tables, in the order sync walks them.
inline constexpr std::array<std::string_view, 23> SYNC_MODELS = {
    "branches",         "users",         "warehouses",         "categories", "products",
    "parties",          "cash_accounts", "expense_categories", "documents",  "doc_lines",
    "stock_moves",      "ledger",        "cash_moves",         "checks",     "installments",
    "stock_counts",     "day_closings",  "audit_log",          "campaigns",  "price_lists",
    "price_list_items", "price_history", "payment_links"};

// Tables whose rows belong to the whole organisation: a new row has no branch, a device may
// push them whatever their branch, every device of the organisation receives them.
inline constexpr std::array<std::string_view, 9> ORG_WIDE = {
    "users",       "parties",       "products",         "campaigns",         "categories",
    "price_lists", "price_history", "price_list_items", "expense_categories"};

// ORG_WIDE plus the tables that every device of the organisation receives in full.
inline constexpr std::array<std::string_view, 13> ORG_SHARED = {
    "users",       "parties",       "products",         "campaigns",          "categories",
    "price_lists", "price_history", "price_list_items", "expense_categories", "checks",
    "ledger",      "branches",      "installments"};

struct SecretColumn {
  std::string_view table;
  std::string_view column;
};

// Columns that never leave the database they were written in: sync neither sends them nor
// overwrites them with received values.
inline constexpr std::array<SecretColumn, 1> SECRET_COLUMNS = {{{"users", "password_hash"}}};

// The tables of SYNC_MODELS, in that order.
const std::vector<const Table*>& sync_tables();

// Every declared table: the synchronised ones in SYNC_MODELS order, then the service tables.
const std::vector<const Table*>& all_tables();

// The declared table called `name`, or nullptr. Use it to check a table name that comes
// from outside (a sync change, a URL) before touching the database.
const Table* find_table(std::string_view name);

bool is_org_wide(std::string_view table);
bool is_org_shared(std::string_view table);
bool is_secret(std::string_view table, std::string_view column);

}  // namespace market::db::models
