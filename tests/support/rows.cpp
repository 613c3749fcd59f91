/*
 * Moves test data between JSON objects and the database layer's column values, in both directions,
 * and can store such an object as a committed row.
 */
#include "tests/support/rows.hpp"

#include "market/db/row.hpp"
#include "market/db/session.hpp"

namespace market::test {

std::string insert_row(const db::Table& table, const nlohmann::json& fields) {
  db::Session session = db::SessionLocal();
  db::RowPtr row = db::Row::create(table);
  for (const auto& [column, value] : fields.items()) row->set(column, db::Value(value));
  session.add(row);
  // The commit makes the row visible to other sessions, such as those the code under test opens.
  session.commit();
  return row->id();
}

nlohmann::json receipt_fields(const std::string& product_id, const std::string& warehouse_id,
                              std::int64_t qty, const std::string& lot, const std::string& skt) {
  return {{"product_id", product_id},
          {"warehouse_id", warehouse_id},
          {"qty", qty},
          {"kind", "alis"},
          {"date", "2026-11-01T09:00:00"},
          {"lot", lot},
          {"skt", skt}};
}

services::Ctx::Fields fields_of(const nlohmann::json& fields) {
  services::Ctx::Fields out;
  // The key is passed on without a copy that would own it, so a temporary JSON object must not be
  // given here.
  for (const auto& [column, value] : fields.items()) out.emplace_back(column, db::Value(value));
  return out;
}

nlohmann::json json_of(const services::Ctx::Fields& fields) {
  // Starting from an object makes an empty list come out as {} rather than null. If a column
  // occurs twice, the later value wins.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [column, value] : fields) out[std::string(column)] = value.to_json();
  return out;
}

}  // namespace market::test
