/*
 * Converts JSON values from a request into what a column can store. Amounts sent as text go
 * through the money or quantity parser, while numbers must be whole and are taken in the smallest
 * unit. Other values get a few lenient conversions by column type, and whatever those do not
 * settle goes to the column's own `accept`. `truthy` stands apart and reads loosely typed
 * settings.
 */
#include "market/services/master/values.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"

namespace market::services {
namespace {

// Above this, doubles skip whole numbers: 2^53 + 1 has no double of its own.
constexpr double EXACT_DOUBLE_LIMIT = 9007199254740992.0;  // 2^53

[[noreturn]] void refuse(std::string_view what, std::string_view form) {
  throw core::BizError("Geçersiz değer: " + std::string(what) + " " + std::string(form));
}

std::string name_of(const db::Table& table, const db::Column& column) {
  return table.name() + "." + column.name;
}

// The column's computed default tells which container it holds, so an object sent for a list, or a
// list for an object, is refused before `accept` sees it.
db::Value json_value(const db::Table& table, const db::Column& column,
                     const nlohmann::json& value) {
  if (column.computed == db::Computed::empty_list && value.is_object()) {
    refuse(name_of(table, column), "bir liste olmalı");
  }
  if (column.computed == db::Computed::empty_object && value.is_array()) {
    refuse(name_of(table, column), "bir nesne olmalı");
  }
  return column.accept(table.name(), db::Value(value));
}

// Converts typed text with `convert`; a number must be whole.
template <class Convert>
std::int64_t typed_amount(std::string_view what, const nlohmann::json& value, const char* form,
                          Convert convert) {
  // Parser errors for bad or too large text are turned into the same BizError as a wrong type, so
  // the caller sees bad input and not an internal failure.
  if (value.is_string()) {
    try {
      return convert(value.get_ref<const std::string&>());
    } catch (const std::invalid_argument&) {
      refuse(what, form);
    } catch (const std::overflow_error&) {
      refuse(what, form);
    }
  }
  // Reads 1250 and 1250.0 both as 1250; 12.5, true, null, lists and objects are refused.
  if (const auto n = whole_number(value)) return *n;
  refuse(what, form);
}

}  // namespace

// Unsigned is tested first because `is_number_integer` is also true for unsigned values, and one
// above INT64_MAX would not fit the signed result. It gives nullopt instead.
std::optional<std::int64_t> whole_number(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The range is checked before the cast, since casting a double that does not fit the integer
    // type is undefined.
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= EXACT_DOUBLE_LIMIT) {
      return static_cast<std::int64_t>(d);
    }
  }
  return std::nullopt;
}

// A `break` does not mean refusal: it hands the value unchanged to `column.accept`, which has the
// last word.
db::Value column_value(const db::Table& table, const db::Column& column,
                       const nlohmann::json& value) {
  switch (column.type) {
    case db::ColumnType::integer:
      if (const auto n = whole_number(value)) return *n;
      break;
    case db::ColumnType::boolean:
      // Only the integers 0 and 1 are converted; 2 or 1.0 goes on to `accept` as it is.
      if (value.is_number() && !value.is_number_float()) {
        const auto n = whole_number(value);
        if (n == 0 || n == 1) return *n == 1;
      }
      break;
    case db::ColumnType::text:
    case db::ColumnType::long_text:
      // A code sent as the number 12345 becomes the text "12345"; fractions are not converted
      // here.
      if (value.is_number_integer()) return value.dump();
      break;
    case db::ColumnType::json:
      return json_value(table, column, value);
    case db::ColumnType::floating:
      break;
  }
  return column.accept(table.name(), db::Value(value));
}

std::int64_t money_value(std::string_view what, const nlohmann::json& value) {
  return typed_amount(what, value, "bir tutar olmalı",
                      [](const std::string& text) { return core::to_kurus(text); });
}

std::int64_t quantity_value(std::string_view what, const nlohmann::json& value) {
  return typed_amount(what, value, "bir miktar olmalı",
                      [](const std::string& text) { return core::to_qty(text); });
}

// Strings count by being non-empty, so "0" and "false" are both true; an empty list or object is
// false.
bool truthy(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return false;
    case nlohmann::json::value_t::boolean:
      return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case nlohmann::json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case nlohmann::json::value_t::number_float:
      return value.get<double>() != 0.0;
    case nlohmann::json::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
      return !value.empty();
    default:
      return true;
  }
}

}  // namespace market::services
