#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "market/db/schema/table.hpp"
#include "market/db/value.hpp"

namespace market::services {

// Column name → value to set on a record.
using Fields = std::map<std::string, db::Value, std::less<>>;

// The fields a client may set on a master-data record of `table`, from a request body:
//  - only keys that are columns of the table; never `id`, `hlc`, `seq`, `org_id`, `deleted`,
//    `created_at`, `updated_at`, `branch_id` or a party's `interest_charged_to`, so a client
//    cannot choose a record's identity, owner, deletion or stamps, nor the days late interest
//    has charged;
//  - money fields (`fx_price`, `buy_price`, `min_total`, `sale_price`, `label_price`,
//    `sale_price2`, `credit_limit`, `fx_buy_price`) sent as text are lira, as numbers kuruş;
//    the quantity field `min_stock` sent as text is units, as a number thousandths;
//  - every other value coerced or refused as `column_value` says.
// Without `sees_cost` a null sent for `buy_price` or `fx_buy_price` is left out: replies to such
// a caller show those prices as null, and sending the record back must not change them.
// Throws core::BizError (400) for the first value that cannot be stored.
Fields clean_record(const db::Table& table, const nlohmann::json& body, bool sees_cost);

}  // namespace market::services
