#pragma once

#include <string>
#include <vector>

#include "market/services/common/context.hpp"

namespace market::services {

// Who may read the cash books (movements, day summaries): a holder of any of
// "cash.close_day", "cash.manage" or "reports.view". Anyone else gets the permission error of
// "cash.manage" (core::BizError, code "yetki", 403).
void need_cash_read(const Ctx& ctx);

// The permissions need_cash_read takes, the one its refusal names first.
inline const std::vector<std::string> CASH_READ_PERMS = {"cash.manage", "cash.close_day",
                                                         "reports.view"};

}  // namespace market::services
