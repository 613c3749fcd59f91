/*
 * Resolves scanned text to a product by exact matches first and reads it as a scale label only
 * when all of them fail, so a product stored under such a code wins over the label. `scan` builds
 * the till's reply on top, adding stock and lots of the default warehouse.
 */
#include "market/services/scan/lookup.hpp"

#include <array>
#include <numeric>
#include <string>

#include "market/core/codes/gs1.hpp"
#include "market/core/codes/scale_label.hpp"
#include "market/db/models/master.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/lots_json.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/master/costs.hpp"
#include "market/services/scan/scale_labels.hpp"

namespace market::services {
namespace {

// The order is a priority: for one key, a `barcode` match beats `gtin`, which beats `code`.
constexpr std::array<std::string_view, 3> CODE_COLUMNS = {"barcode", "gtin", "code"};

// One query per column, so each can use its own index; which of several matching products
// wins is not defined.
db::RowPtr product_with_code(Ctx& ctx, const std::string& key) {
  for (std::string_view column : CODE_COLUMNS) {
    db::RowPtr product = ctx.q(db::models::products(), /*branch=*/false).where(column, key).first();
    if (product) return product;
  }
  return nullptr;
}

// `branch_scale_settings` throws without a branch, so null is passed on instead and stands for the
// default settings.
nlohmann::json scale_settings_for(Ctx& ctx) {
  return ctx.branch_id ? branch_scale_settings(ctx) : nlohmann::json();
}

}  // namespace

ScanResult find_product_by_code(Ctx& ctx, std::string_view code) {
  const core::gs1::Record record = core::gs1::parse(code);
  ScanResult result{nullptr, record};
  for (const std::string& key : core::gs1::lookup_keys(record)) {
    result.product = product_with_code(ctx, key);
    if (result.product) return result;
  }
  const auto label =
      core::scale::parse_label(code, core::scale::settings_from(scale_settings_for(ctx)));
  if (!label) return result;
  result.product = find_scale_product(ctx, *label);
  if (result.product) result.info["scale"] = with_quantity(*label, *result.product);
  return result;
}

nlohmann::json scan(Ctx& ctx, std::string_view code) {
  ScanResult result = find_product_by_code(ctx, code);
  // Returned before the warehouse is looked up, so an unknown code gets its normal reply even in a
  // shop that has no warehouse.
  if (!result.product) return {{"found", false}, {"info", std::move(result.info)}};
  const std::string warehouse = default_warehouse(ctx)->id();
  nlohmann::json product = to_dict(*result.product);
  const std::vector<Lot> lots = lots_of(ctx, result.product->id(), warehouse);
  // The warehouse's stock is the sum of its lots (movements without a lot form one group).
  product["stock"] =
      std::accumulate(lots.begin(), lots.end(), std::int64_t{0},
                      [](std::int64_t sum, const Lot& lot) { return sum + lot.qty; });
  product["lots"] = lots_json(lots);
  // `to_dict` copied every column, purchase prices included, so this has to run before the product
  // goes into the reply.
  hide_purchase_prices(ctx, product);
  return {{"found", true}, {"product", std::move(product)}, {"info", std::move(result.info)}};
}

}  // namespace market::services
