#pragma once

#include "market/http/router.hpp"

namespace market::api::org {

// Branches and shop computers of the signed-in user's organisation: `GET /api/org/branches`,
// `POST /api/org/branches`, `POST /api/org/devices` (a pairing code, on the cloud),
// `POST /api/org/devices/{dev_id}/revoke`; and `POST /api/devices/pair`, open to anyone,
// where a shop computer exchanges its code for a device token.
void add_routes(http::Router& router);

}  // namespace market::api::org
