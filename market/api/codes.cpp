/*
 * Serves two helpers for product codes: a DataMatrix drawn as SVG from the query, open to callers
 * without a guard, and a new in-shop EAN-13, which needs a business context to look through the
 * products.
 */
#include "market/api/codes.hpp"

#include "market/api/guards.hpp"
#include "market/api/required_query.hpp"
#include "market/core/codes.hpp"
#include "market/core/datamatrix.hpp"
#include "market/db/models/master.hpp"

namespace market::api::codes {
namespace {

app::Reply datamatrix_svg(app::GuardedRequest& g) {
  const std::string d = required_query(g.request, "d");
  const auto m = g.request.query_int("m", core::datamatrix::DM_SVG_DEFAULT_MODULE);
  return app::Reply::text(core::datamatrix::dm_svg(d, m), "image/svg+xml");
}

app::Reply new_ean(app::GuardedRequest& g) {
  services::Ctx& ctx = *scope(g).ctx;
  // Tells the generator whether a product already has this barcode. The handler only returns the
  // code it gets and stores no product with it.
  const auto taken = [&ctx](const std::string& barcode) {
    return ctx.q(db::models::products(), /*branch=*/false).where("barcode", barcode).first() !=
           nullptr;
  };
  return app::Reply::json({{"barcode", core::codes::new_internal_ean13(taken)}});
}

}  // namespace

void add_routes(app::Router& router) {
  router.add({"GET", "/api/codes/dm.svg", app::Guard::none(), datamatrix_svg,
              "DataMatrix karekod görseli (SVG)"});
  router.add({"GET", "/api/codes/new-ean", get_ctx(), new_ean, "Yeni dükkan içi EAN-13 barkod"});
}

}  // namespace market::api::codes
