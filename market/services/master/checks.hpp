#pragma once

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"
#include "market/services/master/clean.hpp"

// The per-table rules of saving a master-data record, checked before anything is written.
// Each throws core::BizError (400) with the interface's text on the first broken rule.
namespace market::services {

// Whether the branch requires codes: its setting `barkod_zorunlu` is true or absent, or the
// context has no branch. Products must then carry a barcode or GTIN, and purchase lines must
// have their codes scanned.
bool codes_required(Ctx& ctx);

// A product about to be saved with `fields` (cleaned); `stored` is the product being changed,
// or nullptr for a new one.
//  - a new product needs a name that is not blank: "Ürün adı zorunlu";
//  - where the branch requires codes (its setting `barkod_zorunlu` true or absent, or no
//    branch), the barcode or the GTIN (as sent, else as stored) must not be blank;
//  - a barcode or GTIN sent must not be another live product's of the organisation, in any
//    branch, active or not: "Bu barkod başka üründe kayıtlı: {name}" / "Bu GTIN ...".
void check_product(Ctx& ctx, const Fields& fields, const db::Row* stored);

// A party about to be saved: a `tc_no` that is not blank must be 11 decimal digits,
// "TC kimlik no 11 haneli olmalı".
void check_party(const Fields& fields);

}  // namespace market::services
