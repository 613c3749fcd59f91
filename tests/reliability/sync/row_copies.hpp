#pragma once

#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "market/db/database.hpp"

namespace market::test {

// Every synchronised row of a database as sync sends it (without `seq` and secret columns),
// by table and id.
using RowCopies = std::map<std::pair<std::string, std::string>, nlohmann::json>;

// Reads every synchronised row of `database`, deleted ones included. Nothing else may write
// to it meanwhile.
RowCopies read_row_copies(db::Database& database);

// The rows of `cloud` that a computer of `org` and `branch` receives: its organisation's rows
// of the shared tables and its branch's rows of the others.
RowCopies visible_to(const RowCopies& cloud, const std::string& org, const std::string& branch);

// Expects `shop` to hold exactly the rows of `visible`, each with the same content, and never
// a copy with a larger clock value than the cloud's. Each difference is reported with its
// table, id and differing columns (never the values of `users` rows).
void expect_same_copies(const std::string& computer, const RowCopies& shop,
                        const RowCopies& visible);

}  // namespace market::test
