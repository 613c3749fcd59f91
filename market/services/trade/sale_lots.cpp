/*
 * Decides which lots a sold quantity comes from. A product without lot tracking or a requested lot
 * is answered with a single allocation; otherwise the lots are walked until the quantity is used
 * up. Nothing is sorted here, so first expiry first holds only if the caller passes the lots in
 * that order.
 */
#include "market/services/trade/sale_lots.hpp"

#include <algorithm>

#include "market/core/errors.hpp"
#include "market/core/time/local_time.hpp"

namespace market::services {
namespace {

bool expired(const Lot& lot, const std::string& today) {
  // A lot without a date never expires, and one dated today can still be sold.
  return !lot.skt.empty() && lot.skt < today;
}

}  // namespace

std::vector<Allocation> alloc_fefo(const db::Row& product, const std::vector<Lot>& lots,
                                   std::int64_t qty, const std::string& lot,
                                   bool negative_stock_allowed) {
  if (!product.boolean("track_lot")) return {{"", "", qty}};
  const std::string& name = product.text("name");
  const std::string today = core::today();
  if (!lot.empty()) {
    const auto found =
        std::find_if(lots.begin(), lots.end(), [&](const Lot& l) { return l.lot == lot; });
    if (found == lots.end()) return {{lot, "", qty}};
    if (expired(*found, today)) {
      throw core::BizError(name + ": " + lot + " partisinin son kullanma tarihi geçmiş (" +
                           found->skt + "). Satılamaz.");
    }
    return {{lot, found->skt, qty}};
  }
  std::vector<Allocation> out;
  std::int64_t left = qty;
  for (const Lot& l : lots) {
    if (left <= 0) break;
    if (l.qty <= 0 || expired(l, today)) continue;
    // For a quantity of 2500, lots of 1000 and 3000 give 1000 and 1500.
    const std::int64_t take = std::min(left, l.qty);
    out.push_back({l.lot, l.skt, take});
    left -= take;
  }
  if (left <= 0) return out;
  const bool expired_stock = std::any_of(
      lots.begin(), lots.end(), [&](const Lot& l) { return l.qty > 0 && expired(l, today); });
  // If an unexpired lot gave even a part, there is no refusal and the rest goes out without a lot.
  if (out.empty() && !negative_stock_allowed && expired_stock) {
    throw core::BizError(name + ": elde yalnızca son kullanma tarihi geçmiş parti var. Satılamaz.");
  }
  out.push_back({"", "", left});
  return out;
}

}  // namespace market::services
