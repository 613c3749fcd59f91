/*
 * Turns the JSON body of a quote or order, or of a status change, into typed values. One
 * BodyReader gathers the problems of the whole body, and finish() has to come last, since it is
 * what throws them together.
 */
#include "market/api/orders/order_request.hpp"

#include "market/api/body_reader.hpp"

namespace market::api::orders {
namespace {

using nlohmann::json;

std::vector<services::OrderLine> read_lines(BodyReader& r, const json& body) {
  std::vector<services::OrderLine> out;
  const json& lines = r.list(body, "lines", json::array());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The location names the line by its zero-based index: a problem in the third line is reported
    // under ["lines", 2].
    const json loc = {"lines", i};
    // A line that is not an object is skipped to go on checking the others; the shortened list
    // never gets out, because finish() throws.
    if (!r.is_object(lines[i], loc)) continue;
    out.push_back({r.text(lines[i], "product_id", loc), r.optional_scalar(lines[i], "qty", loc),
                   r.optional_scalar(lines[i], "price", loc),
                   r.number(lines[i], "discount_pct", loc)});
  }
  return out;
}

}  // namespace

services::OrderRequest read_order_request(const json& body) {
  BodyReader r;
  services::OrderRequest out;
  const json none = json::array();
  out.doc_type = r.required_text(body, "doc_type", none);
  // These stay optional, so the operation can tell an absent field from an empty text; only the
  // note falls back to "".
  out.id = r.text(body, "id", none);
  out.party_id = r.text(body, "party_id", none);
  out.party_name = r.text(body, "party_name", none);
  out.valid_until = r.text(body, "valid_until", none);
  out.due_date = r.text(body, "due_date", none);
  out.note = r.text(body, "note", none).value_or("");
  out.lines = read_lines(r, body);
  r.finish();
  return out;
}

std::string read_status(const json& body) {
  BodyReader r;
  std::string status = r.required_text(body, "status", json::array());
  r.finish();
  return status;
}

}  // namespace market::api::orders
