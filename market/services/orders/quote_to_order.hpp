#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// Turns quote `quote_id` into a customer order, once: the order gets the quote's party, its
// lines in order (quantity, price and discount percentage), its `due_date` and the note "{no}
// numaralı tekliften"; the quote becomes `donustu` with `order_id` naming the order. Both are
// committed together, so a failure leaves neither. Returns the new order's `order_full`.
//
// Order of checks (each a core::BizError; nothing is stored on a refusal): `sale.make` (code
// "yetki"); the quote ("Teklif bulunamadı", 404); "Yalnızca teklif siparişe çevrilir"; a quote
// already `donustu` or naming an order ("Bu teklif zaten dönüştürülmüş, yeniden siparişe
// çevrilemez"); "Siparişe çevirmek için teklife cari seçin"; then the checks of `write_order`
// for the new order. The organisation's write lock is taken before the quote is read, so of
// two conversions of one quote at the same time the second sees the first one's result.
nlohmann::json quote_to_order(Ctx& ctx, std::string_view quote_id);

}  // namespace market::services
