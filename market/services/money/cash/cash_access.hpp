#pragma once

#include "market/services/common/context.hpp"

namespace market::services {

// Who may read the cash books (movements, day summaries): a holder of any of
// "cash.close_day", "cash.manage" or "reports.view". Anyone else gets the permission error of
// "cash.manage" (core::BizError, code "yetki", 403).
void need_cash_read(const Ctx& ctx);

}  // namespace market::services
