#pragma once

#include <nlohmann/json.hpp>

#include "market/services/money/cash/account_transfer.hpp"
#include "market/services/money/cash/collect.hpp"
#include "market/services/money/cash/day_closing.hpp"
#include "market/services/money/cash/expense.hpp"

// Reading the bodies of the cash desk's write requests. A value of the wrong JSON kind, and an
// amount, fee or counted cash that is not a whole number of kuruş within 64 bits, is refused
// with core::ValidationError (422) listing every such place; what the values mean is the
// operation's business.
namespace market::api::money {

services::CollectRequest read_collect_request(const nlohmann::json& body);
services::ExpenseRequest read_expense_request(const nlohmann::json& body);
services::AccountTransferRequest read_transfer_request(const nlohmann::json& body);
services::CloseDayRequest read_close_day_request(const nlohmann::json& body);

}  // namespace market::api::money
