#pragma once

#include <string_view>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The warehouse operations use when none is given: among the warehouses the context sees,
// the default ones first, then the oldest; the branch's own ones win over shared ones.
// Throws core::BizError "Depo tanımlı değil (Ayarlar → Depolar)" when there is none.
db::RowPtr default_warehouse(Ctx& ctx);

// The active cash account of `kind` ("kasa", "pos", "banka") chosen by the same rule.
// Throws core::BizError "{name} tanımlı değil (Kasa & Banka → Hesap ekle)" when there is none.
db::RowPtr default_account(Ctx& ctx, std::string_view kind);

}  // namespace market::services
