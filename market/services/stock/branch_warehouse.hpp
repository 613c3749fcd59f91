#pragma once

#include <string>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The organisation's warehouse `warehouse_id`, when the context may move its stock. An
// empty, unknown, deleted or other-organisation id throws core::BizError "Depo bulunamadı"
// (404 "bulunamadi"); a warehouse of another branch than the context's throws core::BizError
// "Bu şubeye erişiminiz yok" (403 "yetki"). Warehouses without a branch, and any warehouse for
// a context without a branch, are allowed. Reads only.
db::RowPtr branch_warehouse(Ctx& ctx, const std::string& warehouse_id);

}  // namespace market::services
