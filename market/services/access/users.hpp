#pragma once

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// The organisation's users as user maintenance shows them. Needs "users.manage".
namespace market::services {

// Every live user of the organisation, active or not, by name, with every column except the
// password and PIN hashes, plus `has_password` and `has_pin`. Reads only.
nlohmann::json list_users(Ctx& ctx);

}  // namespace market::services
