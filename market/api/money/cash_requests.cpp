/*
 * Turns the JSON bodies of the cash desk's writes into typed requests. Each function reads its
 * fields through one `BodyReader`, which gathers the refusals until `finish()`, so a caller sees
 * all wrong fields at once. Fields left optional let the operation tell "not sent" from a value;
 * the others fall back to an empty string or 0.
 */
#include "market/api/money/cash_requests.hpp"

#include "market/api/body_reader.hpp"

namespace market::api::money {

using nlohmann::json;

services::CollectRequest read_collect_request(const json& body) {
  BodyReader r;
  // The empty path means the fields sit at the top level of the body.
  const json top = json::array();
  services::CollectRequest out;
  out.party_id = r.text(body, "party_id", top);
  // Stays optional, so a missing amount is not mistaken for 0.
  out.amount = r.integer(body, "amount", top);
  out.direction = r.text(body, "direction", top).value_or("");
  out.method = r.text(body, "method", top).value_or("");
  out.account_id = r.text(body, "account_id", top);
  out.date = r.text(body, "date", top);
  out.description = r.text(body, "description", top).value_or("");
  out.installment_id = r.text(body, "installment_id", top);
  out.fx_rate = r.number(body, "fx_rate", top);
  // Must stay after the last read and before the return: without it, wrong fields would go through
  // unreported.
  r.finish();
  return out;
}

services::ExpenseRequest read_expense_request(const json& body) {
  BodyReader r;
  const json top = json::array();
  services::ExpenseRequest out;
  out.account_id = r.text(body, "account_id", top);
  out.amount = r.integer(body, "amount", top);
  out.category_id = r.text(body, "category_id", top);
  out.direction = r.text(body, "direction", top).value_or("");
  out.method = r.text(body, "method", top).value_or("");
  out.date = r.text(body, "date", top);
  out.description = r.text(body, "description", top).value_or("");
  r.finish();
  return out;
}

services::AccountTransferRequest read_transfer_request(const json& body) {
  BodyReader r;
  const json top = json::array();
  services::AccountTransferRequest out;
  out.from_id = r.text(body, "from_id", top);
  out.to_id = r.text(body, "to_id", top);
  out.amount = r.integer(body, "amount", top);
  // A transfer sent without a fee costs nothing extra: the fee is 0.
  out.fee = r.integer(body, "fee", top).value_or(0);
  out.date = r.text(body, "date", top);
  out.description = r.text(body, "description", top).value_or("");
  r.finish();
  return out;
}

services::CloseDayRequest read_close_day_request(const json& body) {
  BodyReader r;
  const json top = json::array();
  services::CloseDayRequest out;
  out.date = r.text(body, "date", top);
  // A missing count is read as 0, so the operation cannot tell it from a drawer counted as empty.
  out.counted_cash = r.integer(body, "counted_cash", top).value_or(0);
  out.note = r.text(body, "note", top).value_or("");
  r.finish();
  return out;
}

}  // namespace market::api::money
