#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// A serial number identifies one unit, so a unit cannot be sold while it is already sold.
// Tracks the serials of one sale across its lines; used by one checkout.
class SaleSerials {
 public:
  explicit SaleSerials(Ctx& ctx) : ctx_(ctx) {}

  // Refuses (core::BizError, code "barkod") a serial of `product` that an earlier line of this
  // sale took ("{name}: aynı karekod iki kez okutulmuş (seri {serial})"), or that the
  // organisation has sold and not taken back ("{name}: bu karekod daha önce satılmış (seri
  // {serial})"): sold on the lines of sales that are not cancelled, more often than returned
  // on the lines of sale returns that are not cancelled. Reads the database once per product
  // with serials.
  void take(const db::Row& product, const std::vector<std::string>& serials);

 private:
  // Serial → times sold minus times returned, over the product's committed documents.
  std::map<std::string, int> sold(const std::string& product_id);

  Ctx& ctx_;
  std::set<std::pair<std::string, std::string>> taken_;  // (product id, serial)
  std::map<std::string, std::map<std::string, int>> sold_;
};

}  // namespace market::services
