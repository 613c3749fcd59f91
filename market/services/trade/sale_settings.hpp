#pragma once

#include "market/core/codes/scale_settings.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The branch settings a sale reads, each with its default when the key is absent.
struct SaleSettings {
  bool eksi_stok = false;              // stock may go below zero
  bool satis_barkod_zorunlu = false;   // every sale line must be scanned
  bool mevzuat_kayit_zorunlu = false;  // strict regulatory mode
  bool tc_zorunlu = false;             // a sale to a party needs the buyer's identity number
  core::scale::Settings terazi;        // scale-label settings
};

// The settings of the context's branch (all defaults without a branch, or for a branch row
// that is missing or deleted). A flag counts as set only when it is JSON true.
SaleSettings sale_settings(Ctx& ctx);

}  // namespace market::services
