/*
 * Works out campaign discounts in two passes: the best line campaign for each line, then one
 * basket campaign over what remains. active_campaigns supplies the campaigns oldest first, and
 * apply_campaigns relies on that order to settle ties, since it replaces a winner only for a
 * strictly larger discount. campaign_preview turns a request into basket lines, runs the same
 * calculation and returns the sums without storing anything.
 */
#include "market/services/pricing_campaigns.hpp"

#include <algorithm>
#include <set>

#include "market/core/json_numbers.hpp"
#include "market/core/local_time.hpp"
#include "market/core/money.hpp"
#include "market/db/models/master.hpp"

namespace market::services {
namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // C++ division truncates toward zero, so the quotient is lowered when there is a remainder and
  // the signs differ: -1500 by 1000 gives -2, while 1500 by 1000 gives 1.
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool targets_contain(const db::Row& campaign, const std::string& id) {
  for (const auto& target : campaign.json("targets")) {
    // Entries that are not text are passed over, as get_ref would throw on them.
    if (target.is_string() && target.get_ref<const std::string&>() == id) return true;
  }
  return false;
}

bool in_scope(const db::Row& campaign, const db::Row& product) {
  const std::string& scope = campaign.text("scope");
  // A product without a category is outside a category campaign. A scope other than the two tested
  // here covers the whole range of products.
  if (scope == "kategori") {
    return !product.is_null("category_id") &&
           targets_contain(campaign, product.text("category_id"));
  }
  if (scope == "urun") return targets_contain(campaign, product.id());
  return true;
}

std::int64_t buy_x_pay_y(const db::Row& campaign, const BasketLine& line) {
  const std::int64_t buy = campaign.integer("buy_qty");
  const std::int64_t pay = campaign.integer("pay_qty");
  // Besides rejecting offers that give nothing away, this keeps the divisor below positive.
  if (!(buy > pay && pay > 0)) return 0;
  const std::int64_t whole_units = floor_div(line.qty, core::QTY_SCALE);
  // With buy 3 and pay 2, a quantity of 7500 is 7 whole units and 2 full groups, so 2 units are
  // free at the unit price before the line's own discount. A negative quantity gives a negative
  // result, which cannot win in apply_campaigns.
  return floor_div(whole_units, buy) * (buy - pay) * line.price;
}

// The discount one line campaign gives one line, before the cap.
std::int64_t line_discount(const db::Row& campaign, const BasketLine& line) {
  const std::string& kind = campaign.text("kind");
  if (kind == "yuzde") return core::pct(line.total, campaign.floating("value"));
  if (kind == "tutar") {
    return core::mul_price(core::integer_part(campaign.floating("value")), line.qty);
  }
  if (kind == "x_al_y_ode") return buy_x_pay_y(campaign, line);
  return 0;
}

}  // namespace

std::vector<db::RowPtr> active_campaigns(Ctx& ctx) {
  // Read once, so the campaigns are judged against the same day even when the call runs across
  // midnight.
  const std::string day = core::today();
  std::vector<db::RowPtr> active;
  for (const db::RowPtr& campaign : ctx.q(db::models::campaigns(), false)
                                        .where("active", true)
                                        .order_by("created_at")
                                        .order_by("seq")
                                        .order_by("id")
                                        .all()) {
    const std::string& start = campaign->text("start_date");
    const std::string& end = campaign->text("end_date");
    // Dates are compared as text, which matches calendar order as long as both sides are written
    // year first with padded zeros.
    if ((start.empty() || start <= day) && (end.empty() || end >= day)) active.push_back(campaign);
  }
  return active;
}

CampaignDiscounts apply_campaigns(const std::vector<db::RowPtr>& campaigns,
                                  const std::vector<BasketLine>& lines) {
  CampaignDiscounts out;
  std::set<std::string> names;
  std::int64_t subtotal = 0;
  for (const BasketLine& line : lines) {
    // Starting from 0 with a strict comparison keeps campaigns that give nothing from being named
    // as applied.
    std::int64_t best = 0;
    const db::Row* winner = nullptr;
    for (const db::RowPtr& campaign : campaigns) {
      if (campaign->text("kind") == "sepet_yuzde" || !in_scope(*campaign, *line.product)) continue;
      // The cap comes before the comparison, so on a line of 500 discounts of 700 and 900 both
      // count as 500 and the earlier campaign stays the winner.
      const std::int64_t discount = std::min(line_discount(*campaign, line), line.total);
      if (discount > best) {
        best = discount;
        winner = campaign.get();
      }
    }
    if (winner) names.insert(winner->text("name"));
    // Added even when it is 0, so that positions match the lines passed in.
    out.line_extra.push_back(best);
    subtotal += line.total - best;
  }
  const db::Row* basket = nullptr;
  for (const db::RowPtr& campaign : campaigns) {
    // The threshold is held against the reduced subtotal: lines of 10000 with 1000 off leave 9000,
    // which misses a min_total of 9500. Where it is reached, 10 percent takes 900.
    if (campaign->text("kind") != "sepet_yuzde" || campaign->integer("min_total") > subtotal) {
      continue;
    }
    const std::int64_t discount = core::pct(subtotal, campaign->floating("value"));
    if (discount > out.basket_extra) {
      out.basket_extra = discount;
      basket = campaign.get();
    }
  }
  if (basket) names.insert(basket->text("name"));
  out.names.assign(names.begin(), names.end());
  return out;
}

CampaignDiscounts apply_campaigns(Ctx& ctx, const std::vector<BasketLine>& lines) {
  return apply_campaigns(active_campaigns(ctx), lines);
}

nlohmann::json campaign_preview(Ctx& ctx, const nlohmann::json& body) {
  const nlohmann::json requested = body.value("lines", nlohmann::json::array());
  if (!requested.is_array()) throw std::invalid_argument("lines is not a list");
  // Keeps the product rows alive while the basket lines point to them, so it has to last until
  // apply_campaigns returns.
  std::vector<db::RowPtr> products;
  std::vector<BasketLine> lines;
  for (const nlohmann::json& line : requested) {
    const nlohmann::json id = line.value("product_id", nlohmann::json());
    db::RowPtr product =
        id.is_string() ? ctx.db.get(db::models::products(), id.get<std::string>()) : nullptr;
    // A skipped line gets no entry in line_extra, whose positions follow the accepted lines rather
    // than the request.
    if (!product || product->text("org_id") != ctx.org_id) continue;
    const std::int64_t qty = core::to_qty(line.value("qty", nlohmann::json()));
    const std::int64_t given = core::integer_part(line.value("price", nlohmann::json()));
    const std::int64_t price = given != 0 ? given : product->integer("sale_price");
    const double discount_pct = core::number_of(line.value("discount_pct", nlohmann::json()));
    const core::LineAmounts amounts =
        core::calc_line(price, qty, discount_pct, product->integer("kdv_rate"));
    // The raw pointer is taken before the move below empties product; the row itself stays where
    // it is. The total already includes the line's own discount, so campaigns come on top of it.
    lines.push_back({product.get(), qty, price, amounts.total});
    products.push_back(std::move(product));
  }
  const CampaignDiscounts discounts = apply_campaigns(ctx, lines);
  std::int64_t total_extra = discounts.basket_extra;
  for (std::int64_t extra : discounts.line_extra) total_extra += extra;
  return {{"line_extra", discounts.line_extra},
          {"basket_extra", discounts.basket_extra},
          {"names", discounts.names},
          {"total_extra", total_extra}};
}

}  // namespace market::services
