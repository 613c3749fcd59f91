#pragma once

#include "market/http/router.hpp"

namespace market::api::local {

// Pairing and sync of the shop computer with its cloud: POST /api/local/pair (no sign-in,
// only while the shop is not set up), POST /api/local/pair-auth (a user with
// `device.manage`), POST /api/local/unpair (a user with `device.manage`) and POST
// /api/local/sync-now (runs one cycle in the request). Shop computer only.
void add_sync_routes(http::Router& router);

}  // namespace market::api::local
