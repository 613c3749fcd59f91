#pragma once

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"
#include "market/services/master/tables.hpp"

namespace market::services {

// Saves one master-data record from a request body and commits: a change of the record named
// by `id`, or a new record without it. In order: the table's permission; the body cleaned
// (`clean_record`); the product and party rules (`check_product`, `check_party`); for a change,
// the record (core::BizError "Kayıt bulunamadı", 404) and the branch limit of the caller
// (`check_branch_limit`), the product's price changes recorded in the price history, the fields
// set and audit "guncelle"; for a new record, the row created (organisation-wide tables have no
// branch, warehouses and cash accounts get the context's), a new party's non-zero
// `opening_balance` (text lira, number kuruş) booked as a ledger entry of kind "acilis", and
// audit "ekle". A record saved as default clears the flag on the others of its table, kind and
// branch. A required column left empty is refused with 400. Returns the record with every
// column (purchase prices null for users who may not see costs). A refusal stores nothing.
nlohmann::json save_record(Ctx& ctx, const MasterTable& table, const nlohmann::json& body);

}  // namespace market::services
