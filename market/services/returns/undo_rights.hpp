#pragma once

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The start of a return or a cancellation: requires `sale.cancel` (the permission error of
// Ctx::need, code "yetki", 403), then takes the write lock (and, on PostgreSQL, the
// organisation's lock) before anything is read, so that two undos of one document cannot both
// see it as it was before the other.
void begin_undo(Ctx& ctx);

// Whether `doc` is a purchase, a purchase return or a supplier order: undoing one of these
// changes what the shop bought, so it also needs the right to buy.
bool is_purchase_side(const db::Row& doc);

// Nothing when the context, which passed `begin_undo`, may undo `doc`: a purchase-side document
// (`is_purchase_side`) also needs `purchase.make` (the permission error of Ctx::need, code "yetki",
// 403).
void need_undo_rights(const Ctx& ctx, const db::Row& doc);

}  // namespace market::services
