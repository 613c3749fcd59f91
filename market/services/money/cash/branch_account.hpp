#pragma once

#include <string>
#include <string_view>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The cash account `account_id` for money the request's branch moves: an account of that
// branch or of the whole organisation (no branch). A context without a branch (an owner on
// the cloud who picked none) accepts every account of the organisation, as it does every
// warehouse. An empty id or a missing, deleted or other organisation's account is
// core::BizError "{what} bulunamadı" (code "bulunamadi", 404); an account of another branch
// is core::BizError "{what} bu şubenin değil" (status 403), so that money never enters the
// books of one branch through the drawer of another. Reads only.
db::RowPtr branch_account(Ctx& ctx, const std::string& account_id, std::string_view what = "Hesap");

}  // namespace market::services
