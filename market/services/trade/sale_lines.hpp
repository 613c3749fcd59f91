#pragma once

#include <cstdint>
#include <string>

#include "market/core/money.hpp"
#include "market/db/row.hpp"
#include "market/services/common/context.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/pricing/prices.hpp"
#include "market/services/trade/checkout.hpp"
#include "market/services/trade/sale_codes.hpp"
#include "market/services/trade/sale_settings.hpp"

// The two passes checkout makes over its lines: pricing and checking each line, then, once
// campaigns are known, writing it with its stock movements.
namespace market::services {

struct PricedLine {
  db::RowPtr product;
  std::int64_t qty = 0;    // thousandths
  std::int64_t price = 0;  // the charged unit price
  double discount_pct = 0;
  core::LineAmounts amounts;
  VerifiedCodes codes;
  std::string lot;        // the requested lot, empty for none
  std::vector<Lot> lots;  // the product's lots before the sale, when stock or lots count
};

// Prices and checks one request line against the stock before the sale, in checkout's order:
// quantity, price, list price, label price, line discount, stock, scanned codes. The
// product's lots in the warehouse are read once, here, for both the stock test (the stock is
// their sum) and the lot allocation.
PricedLine price_line(Ctx& ctx, const SaleLine& line, db::RowPtr product,
                      const SalePriceLists& lists, const std::string& warehouse_id,
                      const SaleSettings& settings);

// What one written line adds to the document.
struct LineSums {
  std::int64_t gross = 0, discount = 0, kdv = 0, total = 0;
};

struct WrittenLine {
  db::RowPtr row;  // the document line
  LineSums sums;
};

// Queues the document line at position `sort` with its campaign discount `extra`, and one
// stock movement of `doc` per lot allocation (the codes' own lots when every code names one,
// else first expiry first).
WrittenLine write_line(Ctx& ctx, const db::Row& doc, const PricedLine& line, std::int64_t extra,
                       std::int64_t sort, const SaleSettings& settings);

}  // namespace market::services
