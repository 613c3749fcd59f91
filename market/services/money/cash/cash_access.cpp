#include "market/services/money/cash/cash_access.hpp"

namespace market::services {

void need_cash_read(const Ctx& ctx) {
  for (const char* perm : {"cash.close_day", "cash.manage", "reports.view"}) {
    if (ctx.perms.contains(perm)) return;
  }
  ctx.need("cash.manage");
}

}  // namespace market::services
