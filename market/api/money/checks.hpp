#pragma once

#include "market/http/router.hpp"

namespace market::api::money {

// The portfolio of cheques and promissory notes: `GET /api/checks` (the organisation's
// items, optionally of one exact `status`), `POST /api/checks` (an item received or given)
// and `POST /api/checks/{cid}/action` (cashed, endorsed, bounced, paid, handed back). All
// need a signed-in business context; the writes check "check.manage" and, once committed,
// run the after-write hooks, which wake the shop computer's sync client.
void add_check_routes(http::Router& router);

}  // namespace market::api::money
