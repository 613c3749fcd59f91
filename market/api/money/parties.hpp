#pragma once

#include "market/http/router.hpp"

namespace market::api::money {

// A party's account: `GET /api/parties/{pid}/statement` (entries with a running balance,
// `date_from` and `date_to` optional days) and its late interest, `GET
// /api/parties/{pid}/interest` (what posting would charge now, `rate` optional) and `POST
// /api/parties/{pid}/interest` (books it; body {`rate`} optional). All need a signed-in
// business context; posting checks its own permission when there is interest to book and,
// once committed, runs the after-write hooks, which wake the shop computer's sync client.
void add_party_routes(http::Router& router);

}  // namespace market::api::money
