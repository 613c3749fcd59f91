/*
 * Turns one requested purchase line into a document line, a stock movement and new product prices.
 * Numbers flow from the unit price through the line amounts to the unit cost, while the scanned
 * codes can supply the lot and expiry date. Every check and conversion runs before the first row
 * is created, so a refused line writes nothing of its own. Committing is left to the caller, which
 * also adds up the returned sums.
 */
#include "market/services/purchases/purchase_lines.hpp"

#include <stdexcept>

#include "market/core/codes/scale_settings.hpp"
#include "market/core/decimal.hpp"
#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/trade/basket_amounts.hpp"
#include "market/services/trade/sale_codes.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

using nlohmann::json;

core::BizError line_too_large(const std::string& name) {
  return core::BizError(name + ": satır tutarı çok büyük");
}

// The VAT-inclusive unit price of the line before quantity and discount.
std::int64_t unit_price(const PurchaseLine& line, const std::string& name, std::int64_t kdv_rate,
                        const InvoiceCurrency& currency) {
  // On a foreign invoice a given `fx_price` wins and `price` is not even read, so a malformed
  // `price` cannot refuse the line. Without one, `price` counts as kuruş even there; on a lira
  // invoice `fx_price` is ignored.
  const std::optional<std::int64_t> fx =
      currency.foreign() ? integer_or_none(line.fx_price, name + ": döviz fiyatı") : std::nullopt;
  const std::int64_t given = fx ? 0 : integer_or_none(line.price, name + ": fiyat").value_or(0);
  // Overflow shows up in two ways, as an exception from the conversion or as a true result of the
  // checked addition. The empty handler lets both reach the same error below.
  try {
    const std::int64_t price = fx ? currency.in_lira(*fx) : given;
    if (!line.price_excl) return price;
    std::int64_t with_vat;
    if (!__builtin_add_overflow(price, core::pct(price, kdv_rate), &with_vat)) return with_vat;
  } catch (const std::overflow_error&) {
  }
  throw line_too_large(name);
}

// The VAT-inclusive cost of one whole unit after the line discount: total × 1000 ÷ qty,
// ties to the even neighbour.
std::int64_t unit_cost(const std::string& name, std::int64_t total, std::int64_t qty) {
  // Quantities are in thousandths of a unit, hence the shift by three digits: a total of 1000 for
  // qty 3000 (3 units) gives 333. A total of 5 for qty 2000 is 2.5, a tie that goes to 2. `qty`
  // must not be 0, which receive_line ensures.
  try {
    return core::Decimal::of(total).shifted(3).round_div(qty, core::Rounding::half_even);
  } catch (const std::overflow_error&) {
    throw line_too_large(name);
  }
}

struct LotAndExpiry {
  std::string lot, skt;
};

// The codes' lot and expiry are used only when both typed fields are blank after trimming, and
// then as a pair. A typed lot without a date therefore keeps its date empty instead of borrowing
// one from another lot. When the codes carry several lots, the first is taken.
LotAndExpiry lot_of(const PurchaseLine& line, const VerifiedCodes& codes) {
  LotAndExpiry out{core::trim(line.lot), core::trim(line.skt)};
  if (out.lot.empty() && out.skt.empty() && !codes.lots.empty()) {
    out = {codes.lots.front().lot, codes.lots.front().skt};
  }
  return out;
}

bool is_regulated(const db::Row& product) {
  return product.text("takip") == "bku";
}

// The date is mandatory only for regulated products that also track lots, and `allow_expired` does
// not waive that. The expired check covers every product that has a date. Comparing as text works
// because YYYY-MM-DD sorts chronologically; goods that expire today are still accepted.
void check_expiry(const db::Row& product, const std::string& skt, bool allow_expired) {
  const std::string& name = product.text("name");
  if (is_regulated(product) && product.boolean("track_lot") && skt.empty()) {
    throw core::BizError(name + ": bitki koruma ürününde son kullanma tarihi zorunlu");
  }
  if (!skt.empty() && skt < core::today() && !allow_expired) {
    throw core::BizError(name + ": son kullanma tarihi geçmiş ürün stoğa alınamaz (" + skt + ")");
  }
}

}  // namespace

ReceivedLine receive_line(Ctx& ctx, const db::Row& doc, const PurchaseLine& line, std::int64_t sort,
                          const ReceiveRules& rules) {
  const db::RowPtr product = ctx.get(db::models::products(), line.product_id, "Ürün");
  const std::string name = product->text("name");
  const std::int64_t qty = quantity_of(line.qty, name + ": miktar");
  // Also protects the division by `qty` in unit_cost.
  if (qty <= 0) throw core::BizError(name + ": miktar sıfırdan büyük olmalı");
  const std::int64_t kdv_rate = product->integer("kdv_rate");
  const std::int64_t price = unit_price(line, name, kdv_rate, rules.currency);
  const core::LineAmounts amounts = line_amounts(name, price, qty, line.discount_pct, kdv_rate);
  // Derived from the line total, so the discount is already in the cost that is stored below as
  // `buy_price`.
  const std::int64_t cost = unit_cost(name, amounts.total, qty);
  // Must precede lot_of, which may take the lot and date from the verified codes.
  const VerifiedCodes codes =
      verify_codes(*product, qty, line.codes, rules.codes_required, core::scale::Settings{});
  const LotAndExpiry lot = lot_of(line, codes);
  check_expiry(*product, lot.skt, rules.allow_expired);
  // Read before any row is created, so an unreadable sale price refuses the line while nothing of
  // it is written.
  const std::optional<std::int64_t> sale_price =
      integer_or_none(line.sale_price, name + ": satış fiyatı");

  // `price` is stored in kuruş with VAT included, whatever currency or VAT basis the request used.
  db::RowPtr row = ctx.create(db::models::doc_lines(), {{"doc_id", doc.id()},
                                                        {"product_id", product->id()},
                                                        {"name", name},
                                                        {"unit", product->text("unit")},
                                                        {"qty", qty},
                                                        {"price", price},
                                                        {"discount_pct", line.discount_pct},
                                                        {"discount", amounts.discount},
                                                        {"kdv_rate", kdv_rate},
                                                        {"kdv", amounts.kdv},
                                                        {"total", amounts.total},
                                                        {"cost", cost},
                                                        {"lot", lot.lot},
                                                        {"skt", lot.skt},
                                                        {"serials", json(codes.serials)},
                                                        {"codes", json(codes.codes)},
                                                        {"sort", sort}});
  // Repeats the line's cost, lot, expiry and serials, and takes the document's date, so a purchase
  // entered with an earlier date moves stock on that date.
  ctx.create(db::models::stock_moves(), {{"product_id", product->id()},
                                         {"warehouse_id", doc.text("warehouse_id")},
                                         {"qty", qty},
                                         {"kind", "alis"},
                                         {"unit_cost", cost},
                                         {"lot", lot.lot},
                                         {"skt", lot.skt},
                                         {"serials", json(codes.serials)},
                                         {"doc_id", doc.id()},
                                         {"date", doc.text("date")},
                                         {"user_name", ctx.user_name}});
  // Overwrites the former cost without averaging. When two lines name the same product, the later
  // line's cost remains.
  product->set("buy_price", cost);
  if (sale_price.value_or(0) != 0) product->set("sale_price", *sale_price);
  return {
      row, {amounts.gross, amounts.discount, amounts.kdv, amounts.total}, is_regulated(*product)};
}

}  // namespace market::services
