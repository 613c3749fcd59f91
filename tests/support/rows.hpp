#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/db/schema/table.hpp"
#include "market/services/common/context.hpp"

namespace market::test {

// Adds a row of `table` with `fields` straight to the process-wide database, committed, and
// returns its id: the set-up of a test, not an operation of the program.
std::string insert_row(const db::Table& table, const nlohmann::json& fields);

// The columns of a goods receipt into `warehouse_id` (a `stock_moves` row of kind "alis"), as
// test shops stock their products.
nlohmann::json receipt_fields(const std::string& product_id, const std::string& warehouse_id,
                              std::int64_t qty, const std::string& lot, const std::string& skt);

// `fields` as the column values of a new row (`Ctx::create`); the names point into `fields`,
// which must outlive the result.
services::Ctx::Fields fields_of(const nlohmann::json& fields);

// Column values as one JSON object, to compare with an expected object.
nlohmann::json json_of(const services::Ctx::Fields& fields);

}  // namespace market::test
