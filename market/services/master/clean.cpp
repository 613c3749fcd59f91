/*
 * Turns a request body into typed column values in a single pass over its keys. Each key is either
 * dropped or converted by the rule for its column, and the first value that cannot be converted
 * throws, so a caller never gets a half-cleaned map.
 */
#include "market/services/master/clean.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "market/services/master/costs.hpp"
#include "market/services/master/values.hpp"

namespace market::services {
namespace {

constexpr std::array<std::string_view, 9> NEVER_FROM_CLIENT = {
    "id",         "hlc",       "seq",
    "org_id",     "deleted",   "created_at",
    "updated_at", "branch_id", "interest_charged_to"};

// Matched by column name alone, whatever the table, so a new column that reuses one of these names
// is read as money.
constexpr std::array<std::string_view, 8> MONEY_FIELDS = {
    "fx_price",    "buy_price",   "min_total",    "sale_price",
    "label_price", "sale_price2", "credit_limit", "fx_buy_price"};

constexpr std::array<std::string_view, 1> QTY_FIELDS = {"min_stock"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Null is handled before the money and quantity rules, because those refuse anything that is not
// an amount; whether a column may be null is left to `column_value`.
db::Value field_value(const db::Table& table, const db::Column& column,
                      const nlohmann::json& value) {
  if (value.is_null()) return column_value(table, column, value);
  const std::string what = table.name() + "." + column.name;
  if (among(MONEY_FIELDS, column.name)) return money_value(what, value);
  if (among(QTY_FIELDS, column.name)) return quantity_value(what, value);
  return column_value(table, column, value);
}

}  // namespace

Fields clean_record(const db::Table& table, const nlohmann::json& body, bool sees_cost) {
  Fields fields;
  for (const auto& [key, value] : body.items()) {
    const db::Column* column = table.find(key);
    // Unknown and protected keys are skipped without an error, so an extra key does not make the
    // save fail.
    if (!column || among(NEVER_FROM_CLIENT, key)) continue;
    if (!sees_cost && value.is_null() && is_purchase_price(key)) continue;
    fields.emplace(key, field_value(table, *column, value));
  }
  return fields;
}

}  // namespace market::services
