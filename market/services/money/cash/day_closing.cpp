/*
 * Stores the cash counted for one day beside that day's summary and the difference between the
 * two, then returns the stored row.
 */
#include "market/services/money/cash/day_closing.hpp"

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/money/cash/cash_dates.hpp"
#include "market/services/money/cash/day_summary.hpp"

namespace market::services {

nlohmann::json close_day(Ctx& ctx, const CloseDayRequest& request) {
  ctx.need("cash.close_day");
  // Resolved once and passed on, so that the summary and the stored row name the same day even if
  // midnight passes during the call.
  const std::string day = business_day(request.date);
  nlohmann::json summary = day_summary(ctx, day);
  const std::int64_t counted = request.counted_cash;
  std::int64_t diff = 0;
  // The builtin returns true when the difference does not fit in 64 bits, where a plain
  // subtraction would be undefined. Counted 9500 against expected 10000 gives -500: a negative
  // diff is missing cash.
  if (__builtin_sub_overflow(counted, summary["cash_expected"].get<std::int64_t>(), &diff)) {
    throw core::BizError("Sayılan nakit geçersiz");
  }
  const db::RowPtr closing = ctx.create(db::models::day_closings(), {{"date", day},
                                                                     {"summary", summary},
                                                                     {"counted_cash", counted},
                                                                     {"diff", diff},
                                                                     {"user_name", ctx.user_name},
                                                                     {"note", request.note}});
  ctx.audit("gun_sonu", "day_closings", closing->id(),
            "Sayılan " + core::fmt_tl(counted) + " fark " + core::fmt_tl(diff));
  ctx.db.commit();
  return to_dict(*closing);
}

}  // namespace market::services
