#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "market/services/common/context.hpp"

namespace market::services {

// The kind of document that delivers an order.
enum class Deliverer {
  sale,      // delivers quotes (`teklif`) and customer orders (`siparis`)
  purchase,  // receives supplier orders (`tsiparis`)
};

// Records on order `order_id` what a sale or a purchase that names it delivers. `items` are
// (product id, quantity in thousandths) of the delivering document's lines, in line order.
//
// Only an open order of the deliverer's side can be delivered; anything else is a mistake the
// user must see, so it refuses (core::BizError) before changing anything:
// - an empty, unknown, deleted or foreign id: "Sipariş bulunamadı" (code "bulunamadi", 404);
// - a sale naming anything but a quote or a customer order: "Satış yalnızca teklif veya müşteri
//   siparişini teslim edebilir"; a purchase naming anything but a supplier order: "Alış
//   yalnızca tedarikçi siparişini teslim alabilir";
// - an order whose status is not open (`acik`, `kismi`, `onaylandi`): "{no} numaralı belge
//   açık değil (durum: {status})", so a rejected, cancelled, delivered or converted one stays
//   as it is.
//
// Otherwise each item walks the order's lines that are not deleted, in `sort` order: every
// line of the item's product takes min(what is left of the item, its open quantity
// max(qty − delivered, 0)) into `delivered`, until the item is used up. What no line can take
// is ignored, as are items of products the order does not hold and items not above 0. Then
// a quote becomes `donustu`; an order becomes `tamam` when no line is open any more, else
// `kismi` when any line has something delivered, else keeps its status.
//
// Rows are changed through the context's session, so the flush stamps them for sync; nothing
// is committed here: the caller commits with its own document, or its rollback takes the
// delivery back. The caller's transaction must already hold the write lock (taking the
// delivering document's number does), so two deliveries to one order cannot interleave.
void deliver(Ctx& ctx, const std::string& order_id, Deliverer by,
             const std::vector<std::pair<std::string, std::int64_t>>& items);

}  // namespace market::services
