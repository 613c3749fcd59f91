#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// Needs "stock.manage". Under the organisation's write lock (so two requests, or two shop
// computers' requests on one database, apply a count once): the count ("Sayım bulunamadı"
// 404), its warehouse (`branch_warehouse`), then "Sayım zaten uygulanmış" unless it is open.
//
// Books each row's difference (`count_rows`: repeated lines added up) as `sayim` movements,
// `doc_id` the count, note "Sayım farkı", dated now. A lot's difference goes onto that lot's
// own records with their expiry dates: a shortage is taken from its positive records first
// expiry first, a surplus first fills its negative records; what remains goes onto its first
// record (no expiry when the lot has no record). A product counted as a whole books its
// difference without lot.
//
// With `zero_missing`, every non-zero lot record of the warehouse whose product has no row
// for the whole product and no row for that lot is booked to zero with its lot and expiry,
// note "Sayımda bulunamadı".
//
// Then the count becomes `uygulandi`, audit "sayim" "{n} kalem" (n rows); commits and returns
// `count_detail` read after the movements.
nlohmann::json count_apply(Ctx& ctx, const std::string& cid, bool zero_missing);

}  // namespace market::services
