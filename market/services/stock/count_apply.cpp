/*
 * Turns a saved count into stock movements and closes it. Under the write lock, count_apply has
 * count_rows compare the counted quantities with the current stock, lot_bookings splits a lot's
 * difference over its expiry dates, and Booker writes the movements. Lots that were not counted
 * can then be booked to zero. The status change, the audit entry and the movements are committed
 * together, so an applied count has its movements.
 */
#include "market/services/stock/count_apply.hpp"

#include <set>
#include <utility>
#include <vector>

#include "market/core/errors.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/stock/branch_warehouse.hpp"
#include "market/services/stock/count_lots.hpp"
#include "market/services/stock/count_read.hpp"

namespace market::services {
namespace {

struct Booking {
  std::string lot;
  std::string skt;
  std::int64_t qty;
};

// Spreads `diff` over the records of one lot so that no record keeps units the count did
// not find and no expiry-less twin of the lot appears.
std::vector<Booking> lot_bookings(const std::string& lot, const std::vector<Lot>& records,
                                  std::int64_t diff) {
  // Shortage example: records of 3000 and 5000 with a `diff` of -4000 give -3000 on the first and
  // -1000 on the second. Surplus example: records of -2000 and 5000 with a `diff` of 3000 give
  // 2000 on the first, which brings it to zero, and leave 1000 for the step after the loop.
  std::vector<Booking> out;
  std::int64_t left = diff;
  for (const Lot& record : records) {
    if (left == 0) break;
    const bool shortage = left < 0 && record.qty > 0;
    const bool surplus = left > 0 && record.qty < 0;
    if (!shortage && !surplus) continue;
    const std::int64_t take = shortage ? std::max(left, -record.qty) : std::min(left, -record.qty);
    out.push_back({record.lot, record.skt, take});
    left -= take;
  }
  // The rest may go to a record that already has a booking, so one lot and expiry can get two
  // movements. Without records the lot is new to this warehouse and its expiry is unknown.
  if (left != 0) out.push_back({lot, records.empty() ? "" : records.front().skt, left});
  return out;
}

// Keeps references to the context and the count, so it must not outlive them. The time is read
// once, which gives all movements of one apply the same date.
class Booker {
 public:
  Booker(Ctx& ctx, const db::Row& count) : ctx_(ctx), count_(count), date_(core::now_local()) {}

  void book(const std::string& product_id, const Booking& booking, const char* note) {
    if (booking.qty == 0) return;
    ctx_.create(db::models::stock_moves(), {{"product_id", product_id},
                                            {"warehouse_id", count_.text("warehouse_id")},
                                            {"qty", booking.qty},
                                            {"kind", "sayim"},
                                            {"lot", booking.lot},
                                            {"skt", booking.skt},
                                            {"serials", nlohmann::json::array()},
                                            {"doc_id", count_.id()},
                                            {"date", date_},
                                            {"note", note},
                                            {"user_name", ctx_.user_name}});
  }

 private:
  Ctx& ctx_;
  const db::Row& count_;
  std::string date_;
};

void book_differences(Booker& booker, const std::vector<CountRow>& rows) {
  for (const CountRow& row : rows) {
    const std::int64_t diff = row.counted - row.expected;
    if (diff == 0) continue;
    if (row.lot.empty()) {
      booker.book(row.product_id, {"", "", diff}, "Sayım farkı");
      continue;
    }
    for (const Booking& booking : lot_bookings(row.lot, row.lots, diff)) {
      booker.book(row.product_id, booking, "Sayım farkı");
    }
  }
}

// One row for the whole product shields all its lots. A product counted only by lot is shielded
// for those lots alone: its other lots, and its stock without a lot, are booked to zero.
void zero_uncounted(Ctx& ctx, Booker& booker, const db::Row& count,
                    const std::vector<CountRow>& rows) {
  std::set<std::pair<std::string, std::string>> counted;
  for (const CountRow& row : rows) counted.insert({row.product_id, row.lot});
  for (const auto& [product_id, lots] :
       warehouse_lots(ctx, count.text("warehouse_id"), std::nullopt)) {
    if (counted.contains({product_id, ""})) continue;
    for (const Lot& record : lots) {
      if (counted.contains({product_id, record.lot})) continue;
      booker.book(product_id, {record.lot, record.skt, -record.qty}, "Sayımda bulunamadı");
    }
  }
}

}  // namespace

nlohmann::json count_apply(Ctx& ctx, const std::string& cid, bool zero_missing) {
  ctx.need("stock.manage");
  // The status is read under the lock: a second apply waits here and then sees `uygulandi`.
  ctx.db.begin_write();
  db::lock_org(ctx.db, ctx.org_id);
  const db::RowPtr count = ctx.get(db::models::stock_counts(), cid, "Sayım");
  branch_warehouse(ctx, count->text("warehouse_id"));
  if (count->text("status") != "acik") throw core::BizError("Sayım zaten uygulanmış");
  // Expected quantities are the stock at this moment, not at the start of the count, so they must
  // be read under the lock and before anything is booked.
  const std::vector<CountRow> rows = count_rows(ctx, *count);
  Booker booker(ctx, *count);
  book_differences(booker, rows);
  if (zero_missing) zero_uncounted(ctx, booker, *count, rows);
  count->set("status", "uygulandi");
  ctx.audit("sayim", "stock_counts", count->id(), std::to_string(rows.size()) + " kalem");
  // The detail sums stock with SQL, so the pending movements have to reach the database first.
  ctx.db.flush();
  nlohmann::json detail = count_detail_of(ctx, *count);
  ctx.db.commit();
  return detail;
}

}  // namespace market::services
