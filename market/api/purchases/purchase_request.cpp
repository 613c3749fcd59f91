/*
 * Turns the JSON body of a goods receipt into a purchase request: the lines first, then the
 * document's own fields, then the payments. All parts share one BodyReader, so a single refusal at
 * the end names the problems from every part.
 */
#include "market/api/purchases/purchase_request.hpp"

#include "market/api/body_reader.hpp"
#include "market/api/trade/sale_request.hpp"

namespace market::api::purchases {
namespace {

using nlohmann::json;

services::PurchaseLine read_line(BodyReader& r, const json& line, std::size_t index) {
  const json loc = {"lines", index};
  services::PurchaseLine out;
  // A line that is not an object gives an empty PurchaseLine, which the caller still appends;
  // finish() throws before such a line can reach the purchase.
  if (!r.is_object(line, loc)) return out;
  // Only the product and the quantity are demanded. Prices stay optional, so an absent price is
  // not mistaken for zero.
  out.product_id = r.required_text(line, "product_id", loc);
  out.qty = r.scalar(line, "qty", loc);
  out.price = r.optional_scalar(line, "price", loc);
  out.fx_price = r.optional_scalar(line, "fx_price", loc);
  out.price_excl = r.boolean(line, "price_excl", loc);
  out.discount_pct = r.number(line, "discount_pct", loc);
  out.lot = r.text(line, "lot", loc).value_or("");
  out.skt = r.text(line, "skt", loc).value_or("");
  out.codes = r.texts(line, "codes", loc);
  out.sale_price = r.optional_scalar(line, "sale_price", loc);
  return out;
}

}  // namespace

services::PurchaseRequest read_purchase_request(const json& body) {
  BodyReader r;
  services::PurchaseRequest out;
  const json none = json::array();
  const json& lines = r.list(body, "lines", none);
  for (std::size_t i = 0; i < lines.size(); ++i) out.lines.push_back(read_line(r, lines[i], i));
  out.party_id = r.text(body, "party_id", none);
  out.warehouse_id = r.text(body, "warehouse_id", none);
  out.date = r.text(body, "date", none);
  out.supplier_doc_no = r.text(body, "supplier_doc_no", none).value_or("");
  // An absent or null kind means "fatura"; an empty text is kept as it is.
  out.invoice_kind = r.text(body, "invoice_kind", none).value_or("fatura");
  out.due_date = r.text(body, "due_date", none);
  out.note = r.text(body, "note", none).value_or("");
  out.order_id = r.text(body, "order_id", none);
  out.fx_code = r.text(body, "fx_code", none).value_or("");
  out.fx_rate = r.number(body, "fx_rate", none);
  out.allow_expired = r.boolean(body, "allow_expired", none);
  // Payments are read by the sale's reader, so both request types accept the same payment format,
  // and its problems join the ones gathered here.
  out.payments = trade::read_payments(r, body);
  r.finish();
  return out;
}

}  // namespace market::api::purchases
