#pragma once

#include <nlohmann/json.hpp>

#include "market/services/money/checks/check_action.hpp"
#include "market/services/money/checks/check_create.hpp"

// Reading the bodies of the portfolio's write requests. A value of the wrong JSON kind is
// refused with core::ValidationError (422) listing every such place; what the values mean is
// the operation's business.
namespace market::api::money {

services::CheckRequest read_check_request(const nlohmann::json& body);
services::CheckActionRequest read_check_action_request(const nlohmann::json& body);

}  // namespace market::api::money
