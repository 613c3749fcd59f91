/*
 * Draws DataMatrix images and proposes new in-shop barcodes. The image depends only on the query,
 * so it needs no database or context, while a new barcode needs the organisation's context.
 */
#include "market/api/master/codes.hpp"

#include "market/api/guards.hpp"
#include "market/api/required_query.hpp"
#include "market/core/codes/datamatrix.hpp"
#include "market/services/master/new_barcode.hpp"

namespace market::api::master {
namespace {

http::Reply datamatrix_svg(http::GuardedRequest& g) {
  const std::string d = required_query(g.request, "d");
  const auto m = g.request.query_int("m", core::datamatrix::DM_SVG_DEFAULT_MODULE);
  return http::Reply::text(core::datamatrix::dm_svg(d, m), "image/svg+xml");
}

http::Reply new_ean(http::GuardedRequest& g) {
  return http::Reply::json({{"barcode", services::new_barcode(*scope(g).ctx)}});
}

}  // namespace

void add_code_routes(http::Router& router) {
  // `Guard::none()` is not one of the guards that leave a `RequestScope`, so this handler must not
  // call `scope(g)`.
  router.add({"GET", "/api/codes/dm.svg", http::Guard::none(), datamatrix_svg,
              "DataMatrix karekod görseli (SVG)"});
  router.add({"GET", "/api/codes/new-ean", get_ctx(), new_ean, "Yeni dükkan içi EAN-13 barkod"});
}

}  // namespace market::api::master
