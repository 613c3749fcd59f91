/*
 * Gathers a whole result by giving `run` a sink that moves each row into the returned set.
 */
#include "market/db/connection.hpp"

namespace market::db {

ResultSet Connection::query(std::string_view sql, const Params& params) {
  ResultSet result;
  const RowSink collect = [&](std::vector<Value>& values) {
    result.rows.push_back(std::move(values));
  };
  result.changed = run(sql, params, &collect, &result.columns);
  return result;
}

}  // namespace market::db
