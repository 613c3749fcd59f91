#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "market/db/table.hpp"

namespace market::test {

// Adds a row of `table` with `fields` straight to the process-wide database, committed, and
// returns its id: the set-up of a test, not an operation of the program.
std::string insert_row(const db::Table& table, const nlohmann::json& fields);

}  // namespace market::test
