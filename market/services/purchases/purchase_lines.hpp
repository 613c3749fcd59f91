#pragma once

#include <cstdint>
#include <string>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"
#include "market/services/purchases/invoice_currency.hpp"
#include "market/services/purchases/purchase.hpp"
#include "market/services/trade/sale_lines.hpp"

// One line of a purchase: checked, priced and written with its stock movement and the
// product's new cost.
namespace market::services {

// What a purchase's lines are checked against.
struct ReceiveRules {
  InvoiceCurrency currency;
  bool codes_required = true;  // the branch's `barkod_zorunlu`
  bool allow_expired = false;
};

struct ReceivedLine {
  db::RowPtr row;  // the document line
  LineSums sums;
  bool regulated;  // the product is a plant-protection product (`takip` "bku")
};

// Checks request line `line` in the purchase's order (product, quantity, prices, codes, lot
// and expiry, see purchase.hpp), then queues its document line at position `sort` of `doc`
// and its stock movement, and sets the product's `buy_price` to the unit cost and, when the
// line names one, its `sale_price`. Nothing is committed.
ReceivedLine receive_line(Ctx& ctx, const db::Row& doc, const PurchaseLine& line, std::int64_t sort,
                          const ReceiveRules& rules);

}  // namespace market::services
