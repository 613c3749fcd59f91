/*
 * Holds one table row as values in column order, with reads, assignments and change detection all
 * going through column positions that the table supplies. The first assignment to a stored row
 * copies every value into a snapshot; comparing that snapshot with the current values yields the
 * changed columns, and clearing it after a write makes the current values the new baseline. New
 * rows carry no snapshot, because they are inserted whole.
 */
#include "market/db/row.hpp"

#include <stdexcept>

namespace market::db {
namespace {

// Shared by the reads that return references: a null has no text or list to refer to, and a local
// would be gone on return.
const std::string empty_text;
const Json empty_list = Json::array();

}  // namespace

Row::Row(Token, const Table& table, std::vector<Value> values, State state)
    : table_(&table), values_(std::move(values)), state_(state) {}

RowPtr Row::create(const Table& table) {
  std::vector<Value> values;
  values.reserve(table.columns().size());
  // Creation and change time of a new row are one instant.
  Value now;
  for (const Column& c : table.columns()) {
    if (c.computed != Computed::now_iso) {
      values.push_back(c.initial());
      continue;
    }
    // The first such column takes the time and later ones copy it, so two of them in one row
    // cannot differ.
    if (now.is_null()) now = c.initial();
    values.push_back(now);
  }
  return std::make_shared<Row>(Token{}, table, std::move(values), State::transient);
}

RowPtr Row::stored(const Table& table, std::vector<Value> values) {
  // Every later access indexes by column position without a bounds check, so the two lengths must
  // agree from the start.
  if (values.size() != table.columns().size()) {
    throw std::invalid_argument("row of " + table.name() + " with a wrong number of values");
  }
  return std::make_shared<Row>(Token{}, table, std::move(values), State::persistent);
}

const std::string& Row::id() const {
  const Value& key = values_[table_->primary_key_index()];
  return key.kind() == ValueKind::text ? key.as_text() : empty_text;
}

const Value& Row::get(std::string_view column) const {
  return values_[table_->index_of(column)];
}

// Two types are accepted because text() serves both text and long_text; readers of a single type
// pass it twice.
const Value& Row::typed(std::string_view column, ColumnType a, ColumnType b) const {
  const std::size_t i = table_->index_of(column);
  const ColumnType type = table_->columns()[i].type;
  if (type != a && type != b) {
    throw std::logic_error("wrong type read from " + table_->name() + "." + std::string(column));
  }
  return values_[i];
}

const std::string& Row::text(std::string_view column) const {
  const Value& v = typed(column, ColumnType::text, ColumnType::long_text);
  return v.is_null() ? empty_text : v.as_text();
}

std::int64_t Row::integer(std::string_view column) const {
  const Value& v = typed(column, ColumnType::integer, ColumnType::integer);
  return v.is_null() ? 0 : v.as_int();
}

double Row::floating(std::string_view column) const {
  const Value& v = typed(column, ColumnType::floating, ColumnType::floating);
  return v.is_null() ? 0.0 : v.as_double();
}

bool Row::boolean(std::string_view column) const {
  const Value& v = typed(column, ColumnType::boolean, ColumnType::boolean);
  return v.is_null() ? false : v.as_bool();
}

const Json& Row::json(std::string_view column) const {
  const Value& v = typed(column, ColumnType::json, ColumnType::json);
  return v.is_null() ? empty_list : v.as_json();
}

void Row::set(std::string_view column, Value value) {
  const std::size_t i = table_->index_of(column);
  // Coercion comes before the snapshot and the assignment, so a refused value leaves both
  // untouched.
  Value accepted = table_->columns()[i].accept(table_->name(), std::move(value));
  // Taken once per write cycle: a stored 5 set to 7 and then 9 still has 5 as its original, and
  // setting it back to 5 makes changed() false.
  if (state_ == State::persistent && saved_.empty()) saved_ = values_;
  values_[i] = std::move(accepted);
}

const Value& Row::original(std::string_view column) const {
  const std::size_t i = table_->index_of(column);
  return saved_.empty() ? values_[i] : saved_[i];
}

bool Row::changed() const {
  return !saved_.empty() && saved_ != values_;
}

std::vector<std::size_t> Row::changed_columns() const {
  std::vector<std::size_t> columns;
  if (saved_.empty()) return columns;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (!(values_[i] == saved_[i])) columns.push_back(i);
  }
  return columns;
}

Json Row::to_json() const {
  Json out = Json::object();
  // Members in name order, each placed at the end: the object is a sorted map, and a reply
  // holds hundreds of members.
  auto& members = out.get_ref<Json::object_t&>();
  const auto& columns = table_->columns();
  for (std::size_t i : table_->positions_by_name()) {
    // The hint makes each insertion cheap as long as the positions follow the map's own key order.
    members.emplace_hint(members.end(), columns[i].name, values_[i].to_json());
  }
  return out;
}

void Row::mark_written() {
  state_ = State::persistent;
  saved_.clear();
}

}  // namespace market::db
