/*
 * Works out which campaigns are in force and what they take off a basket. Line campaigns run first
 * and each line keeps only its largest discount; the subtotal left after them decides which basket
 * campaign qualifies and how much it gives. The calculation takes its campaigns and lines as
 * arguments, and a second overload loads today's campaigns for it. campaign_preview turns a
 * request into basket lines, runs that calculation and adds up the result.
 */
#include "market/services/pricing/campaigns.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "market/core/money.hpp"
#include "market/core/text/json_numbers.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/services/trade/basket_amounts.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

// C++ division truncates toward zero; this rounds down. For -7 and 2 the quotient is -3 with a
// remainder and differing signs, so the result is -4.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool targets_contain(const db::Row& campaign, const std::string& id) {
  for (const auto& target : campaign.json("targets")) {
    // Entries that are not strings are passed over, since get_ref would throw on them.
    if (target.is_string() && target.get_ref<const std::string&>() == id) return true;
  }
  return false;
}

bool in_scope(const db::Row& campaign, const db::Row& product) {
  const std::string& scope = campaign.text("scope");
  if (scope == "kategori") {
    return !product.is_null("category_id") &&
           targets_contain(campaign, product.text("category_id"));
  }
  if (scope == "urun") return targets_contain(campaign, product.id());
  // A scope other than the two above covers all products.
  return true;
}

// With buy 3, pay 2 and a quantity of 7000 thousandths, there are 7 whole units and 2 full groups,
// so 2 × (3 - 2) = 2 units are free. Fractions of a unit and incomplete groups earn nothing.
std::int64_t buy_x_pay_y(const db::Row& campaign, const BasketLine& line) {
  const std::int64_t buy = campaign.integer("buy_qty");
  const std::int64_t pay = campaign.integer("pay_qty");
  // Besides rejecting campaigns that give nothing away, this ensures that buy is at least 2, so
  // the division below cannot be by zero.
  if (!(buy > pay && pay > 0)) return 0;
  const std::int64_t whole_units = floor_div(line.qty, core::QTY_SCALE);
  std::int64_t free_units, discount;
  if (__builtin_mul_overflow(floor_div(whole_units, buy), buy - pay, &free_units) ||
      __builtin_mul_overflow(free_units, line.price, &discount)) {
    throw basket_too_large();
  }
  return discount;
}

// The discount one line campaign gives one line, before the cap.
std::int64_t line_discount(const db::Row& campaign, const BasketLine& line) {
  const std::string& kind = campaign.text("kind");
  if (kind == "yuzde") return core::pct(line.total, campaign.floating("value"));
  if (kind == "tutar") {
    return core::mul_price(core::integer_part(campaign.floating("value")), line.qty);
  }
  if (kind == "x_al_y_ode") return buy_x_pay_y(campaign, line);
  // An unknown kind gives no discount and so can never win a line.
  return 0;
}

// Campaign arithmetic that does not fit in 64 bits (a huge quantity under a per-unit
// campaign) refuses the basket.
template <class Compute>
std::int64_t within_basket(Compute compute) {
  try {
    return compute();
  } catch (const std::overflow_error&) {
    throw basket_too_large();
  }
}

}  // namespace

std::vector<db::RowPtr> active_campaigns(Ctx& ctx) {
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
    // The dates are compared as text, so the stored ones must have the same form as core::today()
    // for the order to be right.
    if ((start.empty() || start <= day) && (end.empty() || end >= day)) active.push_back(campaign);
  }
  return active;
}

// Take a line of 10000 with two campaigns worth 1000 and 1500: the line gets 1500 and the subtotal
// becomes 8500. A 10 percent basket campaign then gives 850, provided its min_total is at most
// 8500.
CampaignDiscounts apply_campaigns(const std::vector<db::RowPtr>& campaigns,
                                  const std::vector<BasketLine>& lines) {
  CampaignDiscounts out;
  std::set<std::string> names;
  std::int64_t subtotal = 0;
  for (const BasketLine& line : lines) {
    std::int64_t best = 0;
    const db::Row* winner = nullptr;
    for (const db::RowPtr& campaign : campaigns) {
      // Basket campaigns wait for the second pass because they need the finished subtotal.
      if (campaign->text("kind") == "sepet_yuzde" || !in_scope(*campaign, *line.product)) continue;
      const std::int64_t discount =
          std::min(within_basket([&] { return line_discount(*campaign, line); }), line.total);
      // Starting from 0 with a strict comparison, zero or negative discounts never win and the
      // earlier campaign keeps a tie.
      if (discount > best) {
        best = discount;
        winner = campaign.get();
      }
    }
    if (winner) names.insert(winner->text("name"));
    // Pushed even when it is 0, so that the positions match those of the lines.
    out.line_extra.push_back(best);
    subtotal = add_amounts(subtotal, line.total - best);
  }
  const db::Row* basket = nullptr;
  for (const db::RowPtr& campaign : campaigns) {
    if (campaign->text("kind") != "sepet_yuzde" || campaign->integer("min_total") > subtotal) {
      continue;
    }
    const std::int64_t discount =
        within_basket([&] { return core::pct(subtotal, campaign->floating("value")); });
    // The same strict rule picks a single basket campaign; basket discounts do not add up.
    if (discount > out.basket_extra) {
      out.basket_extra = discount;
      basket = campaign.get();
    }
  }
  if (basket) names.insert(basket->text("name"));
  // The set has already removed duplicates and sorted the names, so one campaign winning several
  // lines is named once.
  out.names.assign(names.begin(), names.end());
  return out;
}

CampaignDiscounts apply_campaigns(Ctx& ctx, const std::vector<BasketLine>& lines) {
  return apply_campaigns(active_campaigns(ctx), lines);
}

nlohmann::json campaign_preview(Ctx& ctx, const nlohmann::json& body) {
  const nlohmann::json requested = body.value("lines", nlohmann::json());
  // Missing or null lines pass this test and the loop below then runs zero times, giving a reply
  // without discounts.
  if (!requested.is_null() && !requested.is_array()) {
    throw core::BizError("Sepet satırları liste olmalı");
  }
  // Basket lines hold raw pointers to their products, so this vector must keep the rows alive
  // until the discounts have been computed.
  std::vector<db::RowPtr> products;
  std::vector<BasketLine> lines;
  for (const nlohmann::json& line : requested) {
    if (!line.is_object()) throw core::BizError("Sepet satırı nesne olmalı");
    const nlohmann::json id = line.value("product_id", nlohmann::json());
    db::RowPtr product =
        id.is_string() ? ctx.db.get(db::models::products(), id.get<std::string>()) : nullptr;
    // A product_id that is missing or not a string ends here too. Skipped lines get no entry in
    // line_extra, so its positions follow the accepted lines.
    if (!product || product->text("org_id") != ctx.org_id) continue;
    const std::string& name = product->text("name");
    const std::int64_t qty = quantity_of(line.value("qty", nlohmann::json()), name + ": miktar");
    const std::int64_t given =
        integer_or_none(line.value("price", nlohmann::json()), name + ": fiyat").value_or(0);
    const std::int64_t price = given != 0 ? given : product->integer("sale_price");
    const double discount_pct =
        percentage_of(line.value("discount_pct", nlohmann::json()), name + ": indirim oranı");
    const core::LineAmounts amounts =
        line_amounts(name, price, qty, discount_pct, product->integer("kdv_rate"));
    // The pointer is taken before the row is moved into products; moving the owner leaves the row
    // at the same address.
    lines.push_back({product.get(), qty, price, amounts.total});
    products.push_back(std::move(product));
  }
  const CampaignDiscounts discounts = apply_campaigns(ctx, lines);
  std::int64_t total_extra = discounts.basket_extra;
  // The sum uses the checked addition, so it is refused rather than wrapping around.
  for (std::int64_t extra : discounts.line_extra) total_extra = add_amounts(total_extra, extra);
  return {{"line_extra", discounts.line_extra},
          {"basket_extra", discounts.basket_extra},
          {"names", discounts.names},
          {"total_extra", total_extra}};
}

}  // namespace market::services
