/*
 * Builds the sale request from JSON, passing one BodyReader through the body, its lines and its
 * payments. Problems found at any depth gather in that reader, and the single finish() at the end
 * refuses them together. Only the JSON kinds are checked; quantities, prices and amounts are
 * passed on for checkout to judge.
 */
#include "market/api/trade/sale_request.hpp"

#include <string>

namespace market::api::trade {
namespace {

using nlohmann::json;

services::SaleLine read_line(BodyReader& r, const json& line, std::size_t index) {
  const json loc = {"lines", index};
  services::SaleLine out;
  // Returns an empty line that the caller still appends. It never reaches checkout, since the
  // problem noted here makes finish() throw.
  if (!r.is_object(line, loc)) return out;
  out.product_id = r.required_text(line, "product_id", loc);
  out.qty = r.scalar(line, "qty", loc);
  out.price = r.optional_scalar(line, "price", loc);
  out.discount_pct = r.number(line, "discount_pct", loc);
  out.lot = r.text(line, "lot", loc).value_or("");
  out.codes = r.texts(line, "codes", loc);
  return out;
}

}  // namespace

// Does not call finish() itself: the caller owns the reader and must finish it before using the
// result, because entries that are not objects are left out of the list.
std::vector<services::PaymentEntry> read_payments(BodyReader& r, const json& body) {
  std::vector<services::PaymentEntry> out;
  const json& list = r.list(body, "payments", json::array());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json loc = {"payments", i};
    if (!r.is_object(list[i], loc)) continue;
    services::PaymentEntry entry;
    entry.method = r.text(list[i], "method", loc).value_or("");
    // Taken raw with no check of its kind, so even a wrongly typed amount gets through to the
    // sale.
    entry.amount = BodyReader::field(list[i], "amount");
    entry.account_id = r.text(list[i], "account_id", loc);
    out.push_back(std::move(entry));
  }
  return out;
}

services::SaleRequest read_sale_request(const json& body) {
  BodyReader r;
  services::SaleRequest out;
  const json none = json::array();
  const json& lines = r.list(body, "lines", none);
  for (std::size_t i = 0; i < lines.size(); ++i) out.lines.push_back(read_line(r, lines[i], i));
  out.party_id = r.text(body, "party_id", none);
  out.warehouse_id = r.text(body, "warehouse_id", none);
  out.price_list = r.integer(body, "price_list", none);
  out.price_list_id = r.text(body, "price_list_id", none);
  out.date = r.text(body, "date", none);
  out.order_id = r.text(body, "order_id", none);
  out.invoice_kind = r.text(body, "invoice_kind", none).value_or("fis");
  out.note = r.text(body, "note", none).value_or("");
  // Three cases: an object is copied, null or absent leaves the field unset, and anything else,
  // such as `"regulatory": 5`, is noted as a problem.
  const json& regulatory = BodyReader::field(body, "regulatory");
  if (regulatory.is_object()) {
    out.regulatory = regulatory;
  } else if (!regulatory.is_null()) {
    r.problem({"regulatory"}, "Nesne olmalı", "type_error.dict");
  }
  out.no_campaign = r.boolean(body, "no_campaign", none);
  out.doc_discount = BodyReader::field(body, "doc_discount");
  out.payments = read_payments(r, body);
  out.due_date = r.text(body, "due_date", none);
  // A sale without `installments` counts as one instalment.
  out.installments = r.integer(body, "installments", none).value_or(1);
  r.finish();
  return out;
}

}  // namespace market::api::trade
