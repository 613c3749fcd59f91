/*
 * Converts between JSON and the variant that holds one column value. The JSON constructor picks
 * the alternative from the JSON type, the accessors hand back the held alternative without
 * converting, and `to_json` goes the other way through those accessors.
 */
#include "market/db/value.hpp"

#include <stdexcept>

namespace market::db {
namespace {

// Throws on a kind mismatch, so asking an integer for its double fails too.
template <class T>
const T& expect(const auto& variant, const char* what) {
  if (const T* held = std::get_if<T>(&variant)) return *held;
  throw std::logic_error(std::string("value is not ") + what);
}

}  // namespace

// Copies once, so that the moving constructor can take the string or container out of the copy.
Value::Value(const Json& j) : Value(Json(j)) {}

Value::Value(Json&& j) {
  switch (j.type()) {
    case Json::value_t::boolean:
      v_ = j.get<bool>();
      break;
    case Json::value_t::number_integer:
      v_ = j.get<std::int64_t>();
      break;
    case Json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      // Beyond 64 signed bits it cannot be an integer column's value; keep it as a number.
      if (u > static_cast<std::uint64_t>(INT64_MAX)) {
        // 9223372036854775808, one past INT64_MAX, lands here and becomes a double, which may
        // round larger values.
        v_ = static_cast<double>(u);
      } else {
        v_ = static_cast<std::int64_t>(u);
      }
      break;
    }
    case Json::value_t::number_float:
      v_ = j.get<double>();
      break;
    case Json::value_t::string:
      v_ = std::move(j.get_ref<std::string&>());
      break;
    case Json::value_t::array:
    case Json::value_t::object:
      v_ = std::move(j);
      break;
    default:
      // Null leaves the variant at its first alternative, monostate.
      break;
  }
}

std::int64_t Value::as_int() const {
  return expect<std::int64_t>(v_, "an integer");
}

double Value::as_double() const {
  return expect<double>(v_, "a floating number");
}

bool Value::as_bool() const {
  return expect<bool>(v_, "a boolean");
}

const std::string& Value::as_text() const {
  return expect<std::string>(v_, "a text");
}

const Json& Value::as_json() const {
  return expect<Json>(v_, "a JSON list or object");
}

Json Value::to_json() const {
  // `kind()` casts the variant's index, so ValueKind must list its members in the order of the
  // variant's alternatives.
  switch (kind()) {
    case ValueKind::null:
      return nullptr;
    case ValueKind::integer:
      return as_int();
    case ValueKind::floating:
      return as_double();
    case ValueKind::boolean:
      return as_bool();
    case ValueKind::text:
      return as_text();
    case ValueKind::json:
      return as_json();
  }
  return nullptr;
}

}  // namespace market::db
