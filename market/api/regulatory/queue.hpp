#pragma once

#include "market/http/router.hpp"

namespace market::api::regulatory {

// `GET /api/regulatory` (the sales to report to the Ministry) and
// `POST /api/docs/{doc_id}/regulatory` (marking one as handled). Every route needs a signed-in
// business context; the operations check their own permissions. A mark that succeeds runs the
// after-write hooks, which wake the shop computer's sync client.
void add_routes(http::Router& router);

}  // namespace market::api::regulatory
