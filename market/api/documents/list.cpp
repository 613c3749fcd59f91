/*
 * Serves the document list and single documents, both read through the business context that
 * `get_ctx()` builds. The list handler copies the query parameters into a `DocFilter` without
 * checking them itself and leaves their meaning to the service. For the text filters, an absent
 * parameter and an empty one look the same, as both arrive as "".
 */
#include "market/api/documents/list.hpp"

#include "market/api/guards.hpp"
#include "market/http/json_text.hpp"
#include "market/services/documents/list.hpp"
#include "market/services/trade/document.hpp"

namespace market::api::documents {
namespace {

http::Reply list(http::GuardedRequest& g) {
  const http::ApiRequest& r = g.request;
  services::DocFilter filter;
  // `type` is a single text that `doc_types_of` turns into the types to filter by.
  filter.types = services::doc_types_of(r.query("type").value_or(""));
  filter.q = r.query("q").value_or("");
  filter.party_id = r.query("party_id").value_or("");
  filter.date_from = r.query("date_from").value_or("");
  filter.date_to = r.query("date_to").value_or("");
  filter.status = r.query("status").value_or("");
  filter.limit = r.query_int("limit", services::DEFAULT_DOC_ROWS);
  // Written straight from the rows: a long list never becomes a tree of JSON values.
  return http::Reply::text(http::rows_json_text(services::list_documents(*scope(g).ctx, filter)),
                           "application/json");
}

http::Reply detail(http::GuardedRequest& g) {
  return http::Reply::json(services::doc_full(*scope(g).ctx, g.request.path_param("doc_id")));
}

}  // namespace

void add_list_routes(http::Router& router) {
  router.add({"GET", "/api/docs", get_ctx(), list, "Belgeler (satış, alış, iade, sipariş)"});
  router.add({"GET", "/api/docs/{doc_id}", get_ctx(), detail, "Belgenin tamamı"});
}

}  // namespace market::api::documents
