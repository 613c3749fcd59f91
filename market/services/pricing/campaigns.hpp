#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

// Campaign discounts of a basket. Line campaigns (`yuzde`: a percentage of the line;
// `tutar`: kuruş per whole unit, pro rata for weighed goods; `x_al_y_ode`: buy X whole
// units, pay for Y) give each line at most one discount, the largest; then one basket
// campaign (`sepet_yuzde`: a percentage of the subtotal from `min_total` on) may lower the
// whole basket. Campaign discounts need no permission: the sales screen previews exactly
// what checkout records.
namespace market::services {

// One basket line as checkout and the preview see it.
struct BasketLine {
  const db::Row* product;  // borrowed; must outlive the call
  std::int64_t qty;        // thousandths
  std::int64_t price;      // unit price before the line's own percentage discount, kuruş
  std::int64_t total;      // the line's VAT-inclusive amount after its own discount, kuruş
};

struct CampaignDiscounts {
  std::vector<std::int64_t> line_extra;  // one discount per line, in line order
  std::int64_t basket_extra = 0;
  std::vector<std::string> names;  // applied campaigns, distinct, in character-code order

  bool operator==(const CampaignDiscounts&) const = default;
};

// The organisation's non-deleted, active campaigns whose period (both days inclusive, an
// empty end open) holds today's Istanbul date, oldest first: when two campaigns give the
// same discount, the older one is kept and named.
std::vector<db::RowPtr> active_campaigns(Ctx& ctx);

// The discounts `campaigns` (in the order given) earn for `lines`. Each line discount is
// capped at the line's total; a later campaign replaces the line's best only when its
// discount is strictly greater, and a line whose best is 0 gets none. The basket campaign is
// taken over the subtotal after line discounts, among those whose `min_total` it reaches;
// scope does not apply to it. Amounts beyond 64 bits refuse with basket_too_large()
// ("Sepet tutarı çok büyük"). Pure: no database, no clock.
CampaignDiscounts apply_campaigns(const std::vector<db::RowPtr>& campaigns,
                                  const std::vector<BasketLine>& lines);

// `apply_campaigns` with the campaigns in force today, loaded once.
CampaignDiscounts apply_campaigns(Ctx& ctx, const std::vector<BasketLine>& lines);

// The sales screen's preview of {`lines`: [{`product_id`, `qty` (units), `price` (kuruş,
// optional), `discount_pct` (optional)}]}: lines whose product is not the organisation's
// (deleted ones count) are skipped; the unit price is `price` when given and not 0, else the
// product's `sale_price` (price lists are not consulted). Replies {`line_extra`,
// `basket_extra`, `names`, `total_extra`}. Refuses with core::BizError (400): `lines` that is
// not a list ("Sepet satırları liste olmalı"), a line that is not an object ("Sepet satırı
// nesne olmalı"), a `qty`, `price` or `discount_pct` that does not read as a number ("{name}:
// miktar / fiyat / indirim oranı geçerli bir sayı değil"), a line beyond 64 bits ("{name}:
// satır tutarı çok büyük") and a basket beyond them ("Sepet tutarı çok büyük").
nlohmann::json campaign_preview(Ctx& ctx, const nlohmann::json& body);

}  // namespace market::services
