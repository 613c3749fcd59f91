#pragma once

#include "market/http/router.hpp"

namespace market::api::master {

// GET /api/codes/dm.svg (a DataMatrix image of `d`, no sign-in) and GET /api/codes/new-ean
// (an in-shop EAN-13 no product of the organisation carries yet; nothing is stored).
void add_code_routes(http::Router& router);

}  // namespace market::api::master
