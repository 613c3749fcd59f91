#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace market::http {

// One API request as an endpoint sees it. Borrows the server's request and the body read
// beside it (the server's request does not hold the body), which both outlive it; used by the
// one thread that runs the endpoint.
class ApiRequest {
 public:
  // `json_content_type_required`: a non-empty body counts as JSON only when its Content-Type
  // says so (the shop computer's defence against pages that post plain text to it).
  ApiRequest(const httplib::Request& raw, std::string_view body,
             std::map<std::string, std::string> path_params, bool json_content_type_required);

  const std::string& method() const { return raw_.method; }
  const std::string& path() const { return raw_.path; }
  const httplib::Request& raw() const { return raw_; }

  // A `{name}` segment of the route's path. Throws std::out_of_range for a name the route
  // does not have (a programming error).
  const std::string& path_param(const std::string& name) const;

  // The header's value, or "" when absent.
  std::string header(const std::string& name) const;

  // The body as a JSON object; an empty body is an empty object. Throws
  // core::ValidationError (422) when the body is not a JSON object or nests deeper than
  // core::MAX_JSON_DEPTH (refused as it is read, before anything deeper is built).
  const nlohmann::json& body() const;
  // The body exactly as it was received.
  std::string_view body_text() const { return body_text_; }

  // Query parameters: absent ones give std::nullopt or the fallback. A present value that does
  // not read as the declared type throws core::ValidationError (422).
  std::optional<std::string> query(const std::string& name) const;
  long long query_int(const std::string& name, long long fallback) const;
  bool query_bool(const std::string& name, bool fallback) const;

 private:
  const httplib::Request& raw_;
  std::string_view body_text_;
  std::map<std::string, std::string> path_params_;
  bool json_content_type_required_;
  mutable std::optional<nlohmann::json> body_;
};

// The 422 problem list for one field, in the shape {"loc": [...], "msg": ..., "type": ...}.
nlohmann::json validation_problem(const std::string& where, const std::string& name,
                                  const std::string& message, const std::string& type);

}  // namespace market::http
