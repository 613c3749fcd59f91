#pragma once

#include "market/http/router.hpp"

namespace market::api::fx {

// Exchange rates: `/api/fx/...`, `/api/parties/{pid}/fx` and `/api/parties/{pid}/fx-diff`.
// Every route needs a signed-in business context; the operations check their own permissions.
void add_routes(http::Router& router);

}  // namespace market::api::fx
