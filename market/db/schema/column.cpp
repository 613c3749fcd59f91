/*
 * Builds column declarations and converts values to a column's type in both directions. A factory
 * creates a Column with its type and empty default, chained modifiers adjust it in place, and the
 * finished column supplies defaults and checks values. accept is the strict way in and refuses
 * what does not fit with a message for the user. decode is the more lenient way out: it rewrites
 * stored forms such as 0/1 or JSON text and uses read_default for unexpected nulls. Factories and
 * modifiers leave at most one of constant and computed set.
 */
#include "market/db/schema/column.hpp"

#include <charconv>

#include "market/core/errors.hpp"
#include "market/core/security/uid.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/db/error.hpp"

namespace market::db {
namespace {

// The constant is stored without going through accept, so a factory must pass a value that already
// has the column's kind.
Column make(std::string name, ColumnType type, Value constant) {
  Column c;
  c.name = std::move(name);
  c.type = type;
  c.constant = std::move(constant);
  return c;
}

Column make(std::string name, ColumnType type, Computed computed) {
  Column c;
  c.name = std::move(name);
  c.type = type;
  c.computed = computed;
  return c;
}

// Completes the message accept begins with the table and column name, so each phrase must read on
// from a name. Without a default case, compilers can warn when a new ColumnType is left out.
const char* expected_form(ColumnType type) {
  switch (type) {
    case ColumnType::text:
    case ColumnType::long_text:
      return "bir metin olmalı";
    case ColumnType::integer:
      return "bir tamsayı olmalı";
    case ColumnType::floating:
      return "bir sayı olmalı";
    case ColumnType::boolean:
      return "true ya da false olmalı";
    case ColumnType::json:
      return "bir liste ya da nesne olmalı";
  }
  return "";
}

template <class N>
std::string number_text(N n) {
  // 32 characters hold the longest results: 20 for a signed 64-bit integer, 24 for a double in
  // shortest round-trip form. to_chars writes no terminating NUL, hence the end pointer.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  return std::string(buf, end);
}

}  // namespace

Column text(std::string name) {
  return make(std::move(name), ColumnType::text, Value(""));
}

Column long_text(std::string name) {
  return make(std::move(name), ColumnType::long_text, Value(""));
}

Column integer(std::string name) {
  return make(std::move(name), ColumnType::integer, Value(0));
}

Column floating(std::string name) {
  return make(std::move(name), ColumnType::floating, Value(0.0));
}

Column boolean(std::string name) {
  return make(std::move(name), ColumnType::boolean, Value(false));
}

Column json_list(std::string name) {
  return make(std::move(name), ColumnType::json, Computed::empty_list);
}

Column json_object(std::string name) {
  return make(std::move(name), ColumnType::json, Computed::empty_object);
}

Column& Column::def(Value v) {
  computed = Computed::none;
  // A default passes the same check as a row's values, so a wrong one fails at the declaration:
  // integer("n").def("x") throws, while floating("rate").def(1) stores 1.0. The table is not known
  // yet, hence the empty name.
  constant = accept("", std::move(v));
  return *this;
}

Column& Column::def(Computed c) {
  computed = c;
  constant = Value();
  return *this;
}

// Drops any default set before, so order in a chain matters: text("role").nullable().def("x")
// keeps "x", while text("role").def("x").nullable() ends with null.
Column& Column::nullable() {
  allows_null = true;
  computed = Computed::none;
  constant = Value();
  return *this;
}

// allows_null is left alone, so on a column that does not allow null, accept refuses the null that
// initial returns until the writer replaces it.
Column& Column::required() {
  is_required = true;
  computed = Computed::none;
  constant = Value();
  return *this;
}

Column& Column::indexed() {
  has_index = true;
  return *this;
}

Column& Column::one_of(std::vector<std::string> words) {
  values = std::move(words);
  return *this;
}

// uid and now_iso are evaluated on every call, so two calls for the same row can give different
// values.
Value Column::initial() const {
  switch (computed) {
    case Computed::uid:
      return core::uid();
    case Computed::now_iso:
      return core::now_iso();
    case Computed::empty_list:
      return Json::array();
    case Computed::empty_object:
      return Json::object();
    case Computed::none:
      break;
  }
  return constant;
}

// Unlike initial, this never makes a uid or a time, since an old row would then seem to change
// with every read. A text column with Computed::uid gives "" here.
Value Column::read_default() const {
  if (!constant.is_null()) return constant;
  if (computed == Computed::empty_list) return Json::array();
  switch (type) {
    case ColumnType::text:
    case ColumnType::long_text:
      return "";
    case ColumnType::integer:
      return 0;
    case ColumnType::floating:
      return 0.0;
    case ColumnType::boolean:
      return false;
    case ColumnType::json:
      break;
  }
  return Json::object();
}

// Each case returns when the kind fits and otherwise breaks to the one throw at the end. Text is
// not parsed: "5" is refused by an integer column.
Value Column::accept(std::string_view table, Value v) const {
  const ValueKind kind = v.kind();
  if (kind == ValueKind::null) {
    if (allows_null) return v;
    throw core::BizError("Geçersiz değer: " + std::string(table) + "." + name + " boş olamaz");
  }
  switch (type) {
    case ColumnType::text:
    case ColumnType::long_text:
      // PostgreSQL cannot hold a NUL character and would cut the text short there.
      if (kind == ValueKind::text && v.as_text().find('\0') != std::string::npos) {
        throw core::BizError("Geçersiz değer: " + std::string(table) + "." + name +
                             " geçersiz karakter içeriyor");
      }
      if (kind == ValueKind::text) return v;
      break;
    case ColumnType::integer:
      if (kind == ValueKind::integer) return v;
      break;
    case ColumnType::floating:
      if (kind == ValueKind::floating) return v;
      if (kind == ValueKind::integer) return static_cast<double>(v.as_int());
      break;
    case ColumnType::boolean:
      if (kind == ValueKind::boolean) return v;
      break;
    case ColumnType::json:
      if (kind == ValueKind::json) return v;
      break;
  }
  throw core::BizError("Geçersiz değer: " + std::string(table) + "." + name + " " +
                       expected_form(type));
}

// Session::load runs this on every value it reads, so a value that already has the right kind
// returns at once.
void Column::decode(std::string_view table, Value& value) const {
  const ValueKind kind = value.kind();
  if (kind == ValueKind::null) {
    if (!allows_null) value = read_default();
    return;
  }
  switch (type) {
    case ColumnType::text:
    case ColumnType::long_text:
      if (kind == ValueKind::text) return;
      // SQLite keeps what raw SQL wrote; a number in a text column reads as its digits.
      if (kind == ValueKind::integer) return void(value = number_text(value.as_int()));
      if (kind == ValueKind::floating) return void(value = number_text(value.as_double()));
      break;
    case ColumnType::integer:
      if (kind == ValueKind::integer) return;
      if (kind == ValueKind::boolean) return void(value = value.as_bool() ? 1 : 0);
      break;
    case ColumnType::floating:
      if (kind == ValueKind::floating) return;
      if (kind == ValueKind::integer) return void(value = static_cast<double>(value.as_int()));
      break;
    case ColumnType::boolean:
      if (kind == ValueKind::boolean) return;
      // Any integer but 0 reads as true, so a stored 2 does too, although accept would refuse it.
      if (kind == ValueKind::integer) return void(value = value.as_int() != 0);
      break;
    case ColumnType::json:
      if (kind == ValueKind::json) return;
      if (kind == ValueKind::text) {
        // With exceptions off, malformed text gives a discarded value that is neither array,
        // object nor null, so it ends in the DbError below. So does a bare scalar such as 5.
        Json parsed = Json::parse(value.as_text(), nullptr, /*allow_exceptions=*/false);
        if (parsed.is_array() || parsed.is_object()) return void(value = std::move(parsed));
        if (parsed.is_null() && value.as_text() == "null") return void(value = read_default());
      }
      break;
  }
  throw DbError("stored value of " + std::string(table) + "." + name + " does not fit its type");
}

}  // namespace market::db
