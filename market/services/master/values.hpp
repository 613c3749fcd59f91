#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/db/schema/table.hpp"
#include "market/db/value.hpp"

// Values sent by the interface, turned into what a column stores. A value that cannot be the
// column's is refused, never stored in another form (SQLite would keep a float in an integer
// column or a text in a boolean one). Pure functions, safe from any thread.
namespace market::services {

// `value` as a whole number: a JSON integer that fits in 64 signed bits, or a number without
// a fraction no larger in magnitude than 2^53 (where doubles stop being exact); else nullopt.
std::optional<std::int64_t> whole_number(const nlohmann::json& value);

// `value` for `column` of `table`:
//   integer   whole numbers (see above)
//   floating  any number
//   boolean   true and false, and the numbers 0 and 1
//   text      texts, and integers as their decimal digits
//   JSON      a list for a list column, an object for an object column
//   null      only where the column allows null
// Anything else throws core::BizError "Geçersiz değer: {table}.{column} ..." (status 400).
db::Value column_value(const db::Table& table, const db::Column& column,
                       const nlohmann::json& value);

// Money typed by people: a text is lira (core::to_kurus: "12,50" -> 1250), a number is kuruş
// and must be whole. Anything else, and text that is not a decimal number, throws
// core::BizError "Geçersiz değer: {what} bir tutar olmalı".
std::int64_t money_value(std::string_view what, const nlohmann::json& value);

// A quantity typed by people: a text is units (core::to_qty: "1,5" -> 1500), a number is
// thousandths and must be whole. Refusals as for money, "... bir miktar olmalı".
std::int64_t quantity_value(std::string_view what, const nlohmann::json& value);

// The truth of a JSON value as the interface means it: null, false, 0, "" and empty lists
// and objects are false; everything else is true.
bool truthy(const nlohmann::json& value);

}  // namespace market::services
