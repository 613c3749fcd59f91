/*
 * Turns requests to return or cancel a document into service calls. Each handler reads its whole
 * body through `BodyProblems` first, so a field of the wrong kind is refused before the service
 * runs, and calls `after_write` once the service has returned. Both routes use
 * `get_ctx_writing()`, which prepares the session before the user is loaded, and wrap their
 * handler in `once_per_key`.
 */
#include "market/api/documents/undo.hpp"

#include "market/api/guards.hpp"
#include "market/api/retried_requests.hpp"
#include "market/core/errors.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/returns/cancel_doc.hpp"
#include "market/services/returns/return_doc.hpp"

namespace market::api::documents {
namespace {

using nlohmann::json;

// The problems of one body, each {"loc": ["body", ...], "msg", "type"}, refused together.
class BodyProblems {
 public:
  // `object[key]` as text: absent or null give nothing, another kind is a problem.
  std::optional<std::string> text(const json& object, const char* key, json loc) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    loc.push_back(key);
    add(std::move(loc), "Metin olmalı", "type_error.str");
    return std::nullopt;
  }
  void add(json loc, const char* message, const char* type) {
    // Callers give the place below the body: key "line_id" in {"lines", 0} ends up as ["body",
    // "lines", 0, "line_id"].
    loc.insert(loc.begin(), "body");
    list_.push_back({{"loc", std::move(loc)}, {"msg", message}, {"type", type}});
  }
  void finish() const {
    if (!list_.empty()) throw core::ValidationError(list_);
  }

 private:
  json list_ = json::array();
};

services::ReturnLine read_return_line(BodyProblems& problems, const json& line, std::size_t i) {
  services::ReturnLine out;
  if (!line.is_object()) {
    problems.add({"lines", i}, "Nesne olmalı", "type_error.dict");
    // This blank line never reaches the service, because the problem just recorded makes `finish`
    // throw.
    return out;
  }
  out.line_id = problems.text(line, "line_id", {"lines", i}).value_or("");
  const auto qty = line.find("qty");
  // A number, a text or null is copied as sent, while an absent key leaves the field as
  // `ReturnLine` sets it. Other kinds, such as true or [1], are problems.
  if (qty != line.end() && !qty->is_null() && !qty->is_number() && !qty->is_string()) {
    problems.add({"lines", i, "qty"}, "Sayı veya metin olmalı", "type_error");
  } else if (qty != line.end()) {
    out.qty = *qty;
  }
  return out;
}

services::ReturnRequest read_return_request(const json& body) {
  BodyProblems problems;
  services::ReturnRequest out;
  const auto lines = body.find("lines");
  if (lines != body.end() && lines->is_array()) {
    for (std::size_t i = 0; i < lines->size(); ++i) {
      out.lines.push_back(read_return_line(problems, (*lines)[i], i));
    }
  } else if (lines != body.end() && !lines->is_null()) {
    // Absent or null `lines` is no problem here and leaves the list empty for the service to
    // judge.
    problems.add({"lines"}, "Liste olmalı", "type_error.list");
  }
  out.refund_method = problems.text(body, "refund_method", json::array());
  out.note = problems.text(body, "note", json::array()).value_or("");
  problems.finish();
  return out;
}

http::Reply return_document(http::GuardedRequest& g) {
  const services::ReturnRequest request = read_return_request(g.request.body());
  json document = services::return_sale(*scope(g).ctx, g.request.path_param("doc_id"), request);
  // An exception from the service skips this call, so the hooks run only for a return that went
  // through.
  services::after_write();
  return http::Reply::json(document);
}

http::Reply cancel_document(http::GuardedRequest& g) {
  BodyProblems problems;
  const std::string reason = problems.text(g.request.body(), "reason", json::array()).value_or("");
  // A missing reason passes as ""; only one of another JSON kind is refused.
  problems.finish();
  json document = services::cancel_doc(*scope(g).ctx, g.request.path_param("doc_id"), reason);
  services::after_write();
  return http::Reply::json(document);
}

}  // namespace

void add_undo_routes(http::Router& router) {
  router.add({"POST",
              "/api/docs/{doc_id}/return",
              get_ctx_writing(),
              once_per_key(return_document),
              "Satış veya alış iadesi",
              {"sale.cancel"}});
  router.add({"POST",
              "/api/docs/{doc_id}/cancel",
              get_ctx_writing(),
              once_per_key(cancel_document),
              "Belge iptali",
              {"sale.cancel"}});
}

}  // namespace market::api::documents
