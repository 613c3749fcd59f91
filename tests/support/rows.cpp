#include "tests/support/rows.hpp"

#include "market/db/row.hpp"
#include "market/db/session.hpp"

namespace market::test {

std::string insert_row(const db::Table& table, const nlohmann::json& fields) {
  db::Session session = db::SessionLocal();
  db::RowPtr row = db::Row::create(table);
  for (const auto& [column, value] : fields.items()) row->set(column, db::Value(value));
  session.add(row);
  session.commit();
  return row->id();
}

}  // namespace market::test
