/*
 * Works out which price applies to a product. usable_price_list and fixed_prices do the database
 * reading and produce a PriceListRule, which price_under then applies without further queries.
 * resolve_price runs that path for one product, while list_prices loads the rule once and reuses
 * it for the whole catalogue. choose_price_lists comes before pricing: it settles the level and
 * list of a sale and asks for the permission a deviation needs.
 */
#include "market/services/pricing/prices.hpp"

#include "market/core/decimal.hpp"
#include "market/db/models/master.hpp"

namespace market::services {
namespace {

// A `vadeli` base with no second price, and any base text not tested here, end at `sale_price`.
// `alis` returns `buy_price` even when it is 0.
std::int64_t base_price(const db::Row& product, const std::string& base) {
  if (base == "alis") return product.integer("buy_price");
  if (base == "vadeli" && product.integer("sale_price2") != 0)
    return product.integer("sale_price2");
  return product.integer("sale_price");
}

// base × (100 + percent) ÷ 100, rounded once.
std::int64_t marked_up(std::int64_t base, double percent) {
  // Multiplying before the single division keeps the fraction until the end: base 50 at 5 percent
  // is 50 × 105 = 5250, then 52.5, which rounds to 53. A negative percent lowers the price.
  const core::Decimal factor = core::Decimal::of(100) + core::Decimal::of_double(percent);
  return (core::Decimal::of(base) * factor).round_div(100, core::Rounding::half_away_from_zero);
}

// No party, a null column and an empty text all become nullopt, so choose_price_lists compares
// against one form of "no list".
std::optional<std::string> party_list(const db::Row* party) {
  if (!party || party->is_null("price_list_id") || party->text("price_list_id").empty()) {
    return std::nullopt;
  }
  return party->text("price_list_id");
}

}  // namespace

std::map<std::string, std::int64_t> fixed_prices(Ctx& ctx, const std::string& price_list_id,
                                                 const std::optional<std::string>& product_id) {
  db::Query items = ctx.q(db::models::price_list_items(), false)
                        .where("price_list_id", price_list_id)
                        .where("price", db::Cmp::ne, 0);
  if (product_id) items.where("product_id", *product_id);
  std::map<std::string, std::int64_t> prices;
  // try_emplace ignores later rows for a product already seen, so the sort decides which duplicate
  // counts; `seq` and `id` settle equal creation times. Zero prices are filtered out beforehand,
  // so a newer item counts when the older one is 0.
  for (const db::RowPtr& item : items.order_by("created_at").order_by("seq").order_by("id").all()) {
    prices.try_emplace(item->text("product_id"), item->integer("price"));
  }
  return prices;
}

std::optional<PriceListRule> usable_price_list(Ctx& ctx,
                                               const std::optional<std::string>& price_list_id,
                                               const std::optional<std::string>& product_id) {
  if (!price_list_id || price_list_id->empty()) return std::nullopt;
  // The list is fetched by id alone, so organisation, deletion and activity are tested here, and a
  // failed test means "no rule" instead of an error.
  const db::RowPtr list = ctx.db.get(db::models::price_lists(), *price_list_id);
  if (!list || list->text("org_id") != ctx.org_id || list->boolean("deleted") ||
      !list->boolean("active")) {
    return std::nullopt;
  }
  PriceListRule rule{
      list->id(), list->text("kind"), list->text("base"), list->floating("percent"), {}};
  // Other kinds skip the item query and keep `fixed` empty.
  if (rule.kind == "sabit") rule.fixed = fixed_prices(ctx, rule.id, product_id);
  return rule;
}

// Under a rule the `price_list` level has no effect; the second price then matters only through a
// `vadeli` base.
std::int64_t price_under(const db::Row& product, std::int64_t price_list,
                         const PriceListRule* rule) {
  if (rule) {
    if (rule->kind == "sabit") {
      const auto fixed = rule->fixed.find(product.id());
      if (fixed != rule->fixed.end()) return fixed->second;
    }
    return marked_up(base_price(product, rule->base), rule->percent);
  }
  if (price_list == 2 && product.integer("sale_price2") != 0) return product.integer("sale_price2");
  return product.integer("sale_price");
}

std::int64_t resolve_price(Ctx& ctx, const db::Row& product, std::int64_t price_list,
                           const std::optional<std::string>& price_list_id) {
  // Passing the product id keeps the fixed-price query to this one product.
  const std::optional<PriceListRule> rule = usable_price_list(ctx, price_list_id, product.id());
  return price_under(product, price_list, rule ? &*rule : nullptr);
}

std::map<std::string, std::int64_t> list_prices(Ctx& ctx,
                                                const std::optional<std::string>& price_list_id) {
  const std::optional<PriceListRule> rule = usable_price_list(ctx, price_list_id);
  std::map<std::string, std::int64_t> prices;
  for (const db::RowPtr& product :
       ctx.q(db::models::products(), false).where("active", true).all()) {
    prices[product->id()] = price_under(*product, 1, rule ? &*rule : nullptr);
  }
  return prices;
}

SalePriceLists choose_price_lists(const Ctx& ctx, std::optional<std::int64_t> requested_level,
                                  const std::optional<std::string>& requested_list_id,
                                  const db::Row* party) {
  // `own` stays unchanged as the yardstick for the request, while `chosen` takes the overrides.
  const SalePriceLists own{party ? party->integer("price_list") : 1, party_list(party)};
  SalePriceLists chosen = own;
  bool other_than_own = false;
  if (requested_level) {
    chosen.price_list = *requested_level;
    // Naming the party's own level is no deviation: for a party at level 2, a request for 2 needs
    // no permission but a request for 1 does.
    other_than_own = *requested_level != own.price_list;
  }
  if (requested_list_id && !requested_list_id->empty()) {
    chosen.price_list_id = *requested_list_id;
    other_than_own = other_than_own || chosen.price_list_id != own.price_list_id;
  }
  if (other_than_own) ctx.need("sale.discount");
  return chosen;
}

}  // namespace market::services
