#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "market/db/value.hpp"

namespace market::db {

// Column types of the schema. Every integer column is 64 bits on both databases.
enum class ColumnType { text, long_text, integer, floating, boolean, json };

// A default the program computes when it creates a row, rather than a constant.
enum class Computed { none, uid, now_iso, empty_list, empty_object };

// One declared column. Built with the factories below and refined with the chained
// modifiers, e.g. `text("role").def("cashier")` or `text("email").nullable().indexed()`.
//
// Without a modifier a column is NOT NULL with the empty value of its type as its constant
// default ("" for text, 0, 0.0, false). `required()` removes the default (the writer must
// supply the value); `nullable()` allows null and makes null the default.
struct Column {
  std::string name;
  ColumnType type = ColumnType::text;
  bool allows_null = false;
  bool is_required = false;
  bool has_index = false;
  Value constant;                      // the constant default; null when there is none
  Computed computed = Computed::none;  // a computed default instead of `constant`
  // The words the system itself writes into the column. Informative: the storage layer
  // stores other words too, since several columns take whatever the interface sends.
  std::vector<std::string> values;

  Column& def(Value v);
  Column& def(Computed c);
  Column& nullable();
  Column& required();
  Column& indexed();
  Column& one_of(std::vector<std::string> words);

  // The value of this column in a newly created row: the constant, a new uid, `now_iso`,
  // a fresh empty list or object; null for a required or nullable column.
  Value initial() const;

  // What a NULL read from a NOT NULL column stands for: a column added to an existing table
  // holds null in old rows when its default is computed (or it has none). The declared
  // default where it is a constant or an empty list or object, else the empty value of the
  // type.
  Value read_default() const;

  // `v` coerced to this column's type, ready to store. Integers are accepted by integer and
  // floating columns (as a double there), doubles by floating columns, booleans by boolean
  // columns, texts (without NUL characters) by text columns, lists and objects by JSON
  // columns, and null by nullable columns. Anything else throws core::BizError (status 400) naming
  // `table`.`name`, e.g. "Geçersiz değer: products.sale_price bir tamsayı olmalı". Nothing is ever
  // stored in a form its column does not declare.
  Value accept(std::string_view table, Value v) const;

  // Converts `value`, as read from a database, to this column's type in place: 0/1 to
  // booleans, JSON text to lists and objects, integers to doubles, NULL in a NOT NULL column
  // to `read_default()`. Throws DbError when the stored value cannot be this column's.
  void decode(std::string_view table, Value& value) const;
};

Column text(std::string name);
Column long_text(std::string name);
Column integer(std::string name);
Column floating(std::string name);
Column boolean(std::string name);
Column json_list(std::string name);
Column json_object(std::string name);

}  // namespace market::db
