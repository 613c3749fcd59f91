/*
 * Collects the declarations from the model functions and answers questions about them by name.
 * `declared` is the base list; `sync_tables` picks from it in SYNC_MODELS order, and `all_tables`
 * starts from that result and appends the rest. Each list is built once, on first use, and holds
 * pointers to statics that live as long as the process. Name lookups are linear scans, which is
 * fine for a few dozen tables.
 */
#include "market/db/models/registry.hpp"

#include <algorithm>
#include <stdexcept>

namespace market::db::models {
namespace {

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Each declared table once, in no particular order.
const std::vector<const Table*>& declared() {
  // A new model function has to be entered here, or `find_table` returns nullptr for it and
  // `migrate` never receives it.
  static const std::vector<const Table*> tables = {&branches(),         &users(),
                                                   &warehouses(),       &categories(),
                                                   &products(),         &parties(),
                                                   &cash_accounts(),    &expense_categories(),
                                                   &campaigns(),        &price_lists(),
                                                   &price_list_items(), &price_history(),
                                                   &documents(),        &doc_lines(),
                                                   &stock_moves(),      &ledger(),
                                                   &cash_moves(),       &checks(),
                                                   &installments(),     &stock_counts(),
                                                   &day_closings(),     &audit_log(),
                                                   &payment_links(),    &organizations(),
                                                   &devices(),          &device_commands(),
                                                   &crash_reports(),    &app_settings(),
                                                   &password_resets(),  &support_messages(),
                                                   &device_backups(),   &kv(),
                                                   &seq_counter(),      &idempotency_keys()};
  return tables;
}

const Table* declared_table(std::string_view name) {
  for (const Table* t : declared()) {
    if (t->name() == name) return t;
  }
  return nullptr;
}

}  // namespace

const std::vector<const Table*>& sync_tables() {
  static const std::vector<const Table*> tables = [] {
    std::vector<const Table*> ordered;
    for (std::string_view name : SYNC_MODELS) {
      const Table* t = declared_table(name);
      // Stops a misspelt name, or a service table put into SYNC_MODELS, at the first call. The
      // static stays uninitialised after a throw, so the next call tries again and throws again.
      if (t == nullptr || !t->synced()) {
        throw std::logic_error("SYNC_MODELS names an undeclared table: " + std::string(name));
      }
      ordered.push_back(t);
    }
    return ordered;
  }();
  return tables;
}

const std::vector<const Table*>& all_tables() {
  static const std::vector<const Table*> tables = [] {
    std::vector<const Table*> all = sync_tables();
    for (const Table* t : declared()) {
      // Only unsynchronised tables are appended, because the others came with `sync_tables`: 23
      // plus 11 service tables make 34. A synchronised table that is declared but left out of
      // SYNC_MODELS would therefore be in neither list, and `init_db` would not create it.
      if (!t->synced()) all.push_back(t);
    }
    return all;
  }();
  return tables;
}

const Table* find_table(std::string_view name) {
  return declared_table(name);
}

bool is_org_wide(std::string_view table) {
  return contains(ORG_WIDE, table);
}

bool is_org_shared(std::string_view table) {
  return contains(ORG_SHARED, table);
}

// Table and column must both match, so a `password_hash` column in another table would need its
// own entry.
bool is_secret(std::string_view table, std::string_view column) {
  return std::any_of(SECRET_COLUMNS.begin(), SECRET_COLUMNS.end(),
                     [&](const SecretColumn& s) { return s.table == table && s.column == column; });
}

}  // namespace market::db::models
