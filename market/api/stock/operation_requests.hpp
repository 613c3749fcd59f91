#pragma once

#include <nlohmann/json.hpp>

#include "market/services/stock/adjust.hpp"
#include "market/services/stock/transfer.hpp"

// Reading the bodies of the stock keeper's write requests. A value of the wrong JSON kind is
// refused with core::ValidationError (422) listing every such place; what the values mean is
// the operation's business.
namespace market::api::stock {

services::AdjustRequest read_adjust_request(const nlohmann::json& body);
services::TransferRequest read_transfer_request(const nlohmann::json& body);

}  // namespace market::api::stock
