#pragma once

#include "market/http/router.hpp"

namespace market::api::local {

// The receipt printer of the shop computer: GET /api/local/printers (the installed printers
// and the fiscal-register brands, no sign-in), POST /api/local/print/{doc_id} (a stored
// document on the branch's printer) and POST /api/local/print-test (the test receipt, on the
// body's printer or the branch's). Shop computer only.
void add_printing_routes(http::Router& router);

}  // namespace market::api::local
