/*
 * Converts the JSON bodies of stock adjustments and transfers into the request structures of their
 * services. Each function uses one BodyReader from start to end, reads every field even after a
 * problem and lets finish() refuse the body, so the caller gets either a complete structure or an
 * exception.
 */
#include "market/api/stock/operation_requests.hpp"

#include "market/api/body_reader.hpp"

namespace market::api::stock {

using nlohmann::json;

services::AdjustRequest read_adjust_request(const json& body) {
  BodyReader r;
  const json top = json::array();
  services::AdjustRequest out;
  out.product_id = r.text(body, "product_id", top);
  out.warehouse_id = r.text(body, "warehouse_id", top);
  // An absent `kind` means "duzeltme". The two ids above get no default, so the service can tell
  // an absent id from an empty one.
  out.kind = r.text(body, "kind", top).value_or("duzeltme");
  out.qty = r.optional_scalar(body, "qty", top);
  out.unit_cost = r.integer(body, "unit_cost", top).value_or(0);
  out.lot = r.text(body, "lot", top).value_or("");
  out.skt = r.text(body, "skt", top).value_or("");
  out.serials = r.texts(body, "serials", top);
  out.note = r.text(body, "note", top).value_or("");
  r.finish();
  return out;
}

services::TransferRequest read_transfer_request(const json& body) {
  BodyReader r;
  const json top = json::array();
  services::TransferRequest out;
  out.from_id = r.text(body, "from_id", top);
  out.to_id = r.text(body, "to_id", top);
  const json& lines = r.list(body, "lines", top);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const json loc = {"lines", i};
    // Only well-formed lines are copied; a skipped one cannot shorten a transfer unnoticed,
    // because finish() then throws.
    if (!r.is_object(lines[i], loc)) continue;
    out.lines.push_back(
        {r.text(lines[i], "product_id", loc), r.optional_scalar(lines[i], "qty", loc),
         r.text(lines[i], "lot", loc).value_or(""), r.text(lines[i], "skt", loc).value_or("")});
  }
  r.finish();
  return out;
}

}  // namespace market::api::stock
