/*
 * Accepts any one of CASH_READ_PERMS; with none held, need() on the first refuses.
 */
#include "market/services/money/cash/cash_access.hpp"

namespace market::services {

void need_cash_read(const Ctx& ctx) {
  for (const std::string& perm : CASH_READ_PERMS) {
    if (ctx.perms.contains(perm)) return;
  }
  ctx.need(CASH_READ_PERMS.front());
}

}  // namespace market::services
