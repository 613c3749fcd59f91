/*
 * Computes new prices for a filtered set of products and either previews or stores them.
 * bulk_update checks the permission and field, parses the amount once, loads the selection and
 * runs the same calculation for preview and application. When applying, changed products get a
 * history record and the new price, and a single commit after the loop covers these together with
 * the audit entry.
 */
#include "market/services/pricing/bulk_price.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "market/core/decimal.hpp"
#include "market/core/errors.hpp"
#include "market/core/text/json_numbers.hpp"
#include "market/db/models/master.hpp"
#include "market/db/sql.hpp"
#include "market/services/pricing/price_history.hpp"

namespace market::services {
namespace {

using core::Decimal;
constexpr auto ROUND = core::Rounding::half_away_from_zero;
// The field is used directly as a column name for reading and writing, so this list is what keeps
// a request away from other columns.
constexpr std::array<std::string_view, 4> PRICE_FIELDS{"sale_price", "sale_price2", "buy_price",
                                                       "label_price"};
// Caps the reply only; the count and the stored changes cover the full selection.
constexpr std::size_t REPLY_ROWS = 500;

// The change's amount, exactly as sent.
struct Amount {
  Decimal value;
  std::string text;
};

// Keeps integers and fractions on separate paths so that a whole number never passes through a
// double. The text goes to the audit entry, the decimal to the arithmetic.
Amount amount_of(const nlohmann::json& value) {
  if (value.is_null()) return {Decimal::of(0), "0"};
  if (value.is_number_integer()) {
    const std::int64_t n = core::integer_part(value);
    return {Decimal::of(n), db::number_text(n)};
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    return {Decimal::of_double(d), db::number_text(d)};
  }
  throw std::invalid_argument("bulk price value is not a number: " + value.dump());
}

// Works in exact decimals until the first rounding. With old 1999, "yuzde" and 10, 1999 × 110
// shifted by two places is 2198.90, which rounds to 2199; a step of 50 then gives 44 × 50 = 2200.
// "tutar" with 1.5 gives 1999 + 150 = 2149, and any other mode gives 150.
std::int64_t new_price(std::int64_t old, const std::string& mode, const Decimal& value,
                       std::int64_t round_to) {
  Decimal exact = value.shifted(2);  // lira to kuruş
  if (mode == "yuzde") {
    exact = Decimal::of(old) * (Decimal::of(100) + value);
    exact = exact.shifted(-2);
  } else if (mode == "tutar") {
    exact = Decimal::of(old) + value.shifted(2);
  }
  std::int64_t price = exact.round(ROUND);
  if (round_to > 0) price = Decimal::of(price).round_div(round_to, ROUND) * round_to;
  // A decrease of more than 100 percent, or an amount larger than the old price, ends at 0.
  return std::max<std::int64_t>(price, 0);
}

std::int64_t checked_new_price(std::int64_t old, const std::string& mode, const Decimal& value,
                               std::int64_t round_to) {
  try {
    return new_price(old, mode, value, round_to);
  } catch (const std::overflow_error&) {
    throw core::BizError("Yeni fiyat çok büyük");
  }
}

db::Query selection(Ctx& ctx, const BulkPriceRequest& request) {
  db::Query products = ctx.q(db::models::products(), false).where("active", true);
  // An absent list means no restriction by id, while a present but empty list still adds the
  // condition and so selects nothing.
  if (request.product_ids) {
    std::vector<db::Value> values(request.product_ids->begin(), request.product_ids->end());
    products.where_in("id", values);
  }
  const std::pair<const char*, const std::string*> filters[] = {
      {"category_id", &request.category_id}, {"brand", &request.brand}, {"kind", &request.kind}};
  for (const auto& [column, value] : filters) {
    if (!value->empty()) products.where(column, *value);
  }
  // The id settles the order of products with equal names, so the rows shown in the reply are
  // stable between calls.
  return products.order_by("name").order_by("id");
}

}  // namespace

nlohmann::json bulk_update(Ctx& ctx, const BulkPriceRequest& request) {
  ctx.need("product.manage");
  const std::string& field = request.field;
  if (std::find(PRICE_FIELDS.begin(), PRICE_FIELDS.end(), field) == PRICE_FIELDS.end()) {
    throw core::BizError("Geçersiz fiyat alanı");
  }
  const std::string& mode = request.mode;
  const Amount amount = amount_of(request.value);
  const std::int64_t round_to = request.round_to;
  const bool apply = request.apply;

  const std::vector<db::RowPtr> products = selection(ctx, request).all();
  nlohmann::json rows = nlohmann::json::array();
  for (const db::RowPtr& product : products) {
    const std::int64_t old = product->integer(field);
    // Runs for every selected product, even those beyond the reply cap and in a preview, so one
    // price that is too large refuses the whole request before the commit is reached.
    const std::int64_t price = checked_new_price(old, mode, amount.value, round_to);
    if (rows.size() < REPLY_ROWS) {
      rows.push_back(
          {{"id", product->id()}, {"name", product->text("name")}, {"old", old}, {"new", price}});
    }
    // A product whose rounded price equals the old one gets neither a write nor a history record,
    // though it still counts in the reply and the audit entry.
    if (apply && price != old) {
      record_price_change(ctx, *product, field, old, price, "Toplu güncelleme");
      product->set(field, price);
    }
  }
  if (apply) {
    ctx.audit("toplu_fiyat", "products", "",
              fmt::format("{} ürün · {} · {} {}", products.size(), field, mode, amount.text));
    ctx.db.commit();
  }
  return {{"count", products.size()}, {"rows", std::move(rows)}};
}

}  // namespace market::services
