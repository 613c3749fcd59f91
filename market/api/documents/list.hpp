#pragma once

#include "market/http/router.hpp"

namespace market::api::documents {

// `GET /api/docs` (the document list with its filters as query parameters: `type`, `q`,
// `party_id`, `date_from`, `date_to`, `status`, `limit`) and `GET /api/docs/{doc_id}` (the
// full document, costs hidden from users without `price.view_cost`). Both need a signed-in
// business context and no permission.
void add_list_routes(http::Router& router);

}  // namespace market::api::documents
