#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace market::db {

using Json = nlohmann::json;

enum class ValueKind { null, integer, floating, boolean, text, json };

// One column value as the program holds it: null, a 64-bit integer (money, quantities,
// counters), a double (percentages, rates), a boolean, a text, or a JSON list or object.
// Integers and doubles never convert into each other here: which kinds a column accepts is
// the column's business (see Column::accept).
class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) Value(T n)
      : v_(static_cast<std::int64_t>(n)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  // Any JSON value: a JSON string, number or boolean becomes that kind of Value, null
  // becomes null, and only lists and objects stay JSON.
  Value(const Json& j);
  Value(Json&& j);

  ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
  bool is_null() const { return kind() == ValueKind::null; }

  // Each accessor requires the matching kind and throws std::logic_error otherwise.
  std::int64_t as_int() const;
  double as_double() const;
  bool as_bool() const;
  const std::string& as_text() const;
  const Json& as_json() const;

  // The value as JSON (null, number, boolean, string, list or object).
  Json to_json() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, std::int64_t, double, bool, std::string, Json> v_;
};

// Values bound to the placeholders of one statement, in order.
using Params = std::vector<Value>;

}  // namespace market::db
