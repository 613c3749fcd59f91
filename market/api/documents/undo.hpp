#pragma once

#include "market/http/router.hpp"

namespace market::api::documents {

// `POST /api/docs/{doc_id}/return` (a return of part of a sale or purchase, body {`lines`:
// [{`line_id`, `qty`}], `refund_method`, `note`}) and `POST /api/docs/{doc_id}/cancel` (body
// {`reason`}). Both need a signed-in business context; the operations check their own
// permissions. A field of the wrong JSON kind is refused with 422 before anything is read.
// Both reply the document's full record and, on success, run the after-write hooks, which wake
// the shop computer's sync client.
void add_undo_routes(http::Router& router);

}  // namespace market::api::documents
