#pragma once

#include "market/http/router.hpp"

namespace market::api::sync {

// The sync protocol of paired shop computers: `POST /api/sync/push` (rows from the device;
// its body may be as long as services::PUSH_BODY_LIMIT) and `GET /api/sync/pull?cursor=`
// (the next page of rows for the device). Both are guarded by the device token; the guard's
// record of the call (time, version, address) is committed with the endpoint's work.
void add_routes(http::Router& router);

}  // namespace market::api::sync
