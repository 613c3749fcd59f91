/*
 * Turns the JSON bodies for new cheques and notes, and for actions on them, into typed requests.
 * Wrong kinds are collected by the reader and refused together at `finish()`.
 */
#include "market/api/money/check_requests.hpp"

#include "market/api/body_reader.hpp"

namespace market::api::money {

using nlohmann::json;

services::CheckRequest read_check_request(const json& body) {
  BodyReader r;
  const json top = json::array();
  services::CheckRequest out;
  out.party_id = r.text(body, "party_id", top);
  // Read as a scalar and not as an integer, unlike the cash desk's amounts, so making sense of it
  // is left to the operation.
  out.amount = r.optional_scalar(body, "amount", top);
  out.due_date = r.text(body, "due_date", top).value_or("");
  // Falls back to the value the struct starts with, so the default for this field and for `kind`
  // is kept in `CheckRequest` alone.
  out.direction = r.text(body, "direction", top).value_or(out.direction);
  out.kind = r.text(body, "kind", top).value_or(out.kind);
  out.serial_no = r.text(body, "serial_no", top).value_or("");
  out.bank = r.text(body, "bank", top).value_or("");
  out.branch_name = r.text(body, "branch_name", top).value_or("");
  out.drawer = r.text(body, "drawer", top).value_or("");
  out.guarantor = r.text(body, "guarantor", top).value_or("");
  out.note = r.text(body, "note", top).value_or("");
  r.finish();
  return out;
}

services::CheckActionRequest read_check_action_request(const json& body) {
  BodyReader r;
  const json top = json::array();
  services::CheckActionRequest out;
  out.action = r.text(body, "action", top).value_or("");
  out.account_id = r.text(body, "account_id", top);
  out.party_id = r.text(body, "party_id", top);
  r.finish();
  return out;
}

}  // namespace market::api::money
