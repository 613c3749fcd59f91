#pragma once

#include <string_view>

#include "market/services/common/context.hpp"
#include "market/services/master/tables.hpp"

namespace market::services {

// Deletes one master-data record and commits. In order: the table's permission; the record
// (core::BizError "Kayıt bulunamadı", 404) and the caller's branch limit
// (`check_branch_limit`); a product with stock in the current branch is refused ("Stokta olan
// ürün silinemez; pasife alın."), as is a party with a balance ("Bakiyesi olan cari silinemez.
// Önce tahsilat / ödeme ile bakiyeyi sıfırlayın."). A product that ever moved in stock is only
// made inactive; every other record is marked deleted (rows are never removed). Audit "sil".
void delete_record(Ctx& ctx, const MasterTable& table, std::string_view id);

}  // namespace market::services
