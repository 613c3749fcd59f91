#pragma once

#include "market/app/router.hpp"

namespace market::api::ops {

// Trade operations: `POST /api/sales`, `GET /api/regulatory` and
// `POST /api/docs/{doc_id}/regulatory`. Every route needs a signed-in business context; the
// operations check their own permissions. Writes that succeed run the after-write hooks, which
// wake the shop computer's sync client.
void add_routes(app::Router& router);

}  // namespace market::api::ops
