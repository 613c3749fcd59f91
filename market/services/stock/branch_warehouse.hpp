#pragma once

#include <string>
#include <string_view>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The warehouse `warehouse_id` when it belongs to the request's branch or to the whole
// organisation (no branch); a context without a branch accepts every warehouse of the
// organisation. A warehouse id of another branch is refused exactly like a missing one, so
// that a user of one branch can neither move another branch's stock nor learn its ids:
// core::BizError "{what} bulunamadı", code "bulunamadi", status 404.
db::RowPtr branch_warehouse(Ctx& ctx, const std::string& warehouse_id,
                            std::string_view what = "Depo");

}  // namespace market::services
