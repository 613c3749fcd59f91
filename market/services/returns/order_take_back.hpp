#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "market/services/common/context.hpp"

namespace market::services {

// Takes back from order `order_id` what a cancelled or returned sale or purchase had
// delivered to it: `items` are (product id, quantity in thousandths) that are no longer
// delivered.
//
// Does nothing for an id that names no quote, customer order or supplier order of the
// context's organisation (empty, unknown, deleted, foreign or another type). Otherwise each
// item walks the order's lines that are not deleted in reverse `sort` order (the last line a
// delivery filled gives back first): every line of the item's product gives back
// min(what is left of the item, its `delivered`), until the item is used up; the rest is
// ignored. The delivery does not record which document delivered what, so when several
// documents delivered one order, a take-back of more than this document actually delivered
// lowers what the others delivered.
//
// Status: a fully or partly delivered order (`tamam`, `kismi`) becomes `kismi` while any
// line still has something delivered, else `acik`. A quote that a sale had turned into
// `donustu` goes back to `acik` when nothing is delivered any more and it was not converted
// into an order (its `order_id` is empty). Any other status stays: an order that was
// cancelled, rejected or approved keeps that word.
//
// Changes only the order's `doc_lines.delivered` and its `status`, through the context's
// session; commits nothing. The caller's transaction must hold the write lock.
void take_back_delivery(Ctx& ctx, const std::string& order_id,
                        const std::vector<std::pair<std::string, std::int64_t>>& items);

}  // namespace market::services
