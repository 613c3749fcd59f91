#pragma once

#include "market/http/router.hpp"

namespace market::api::local {

// POST /api/local/fiscal/{doc_id}: the document's legal receipt on the branch's fiscal
// register, for a signed-in user. Shop computer only.
void add_fiscal_routes(http::Router& router);

}  // namespace market::api::local
