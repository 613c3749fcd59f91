/*
 * Turns the router's route table into an OpenAPI document. Each route becomes one operation, filed
 * under its pattern and then its method, with path parameters read from the braces in the pattern.
 * The document is built anew from the router on each call.
 */
#include "market/http/openapi.hpp"

#include "market/core/text/ascii.hpp"
#include "market/core/version.hpp"

namespace market::http {
namespace {

nlohmann::json path_parameters(const std::string& pattern) {
  nlohmann::json parameters = nlohmann::json::array();
  std::size_t open = 0;
  // "/a/{id}/b/{no}" gives "id", then "no". Each search resumes at the last closing brace, so the
  // loop moves forward; an unclosed brace ends it.
  while ((open = pattern.find('{', open)) != std::string::npos) {
    const std::size_t close = pattern.find('}', open);
    if (close == std::string::npos) break;
    parameters.push_back({{"name", pattern.substr(open + 1, close - open - 1)},
                          {"in", "path"},
                          {"required", true},
                          {"schema", {{"type", "string"}}}});
    open = close;
  }
  return parameters;
}

}  // namespace

nlohmann::json openapi_document(const Router& router) {
  nlohmann::json paths = nlohmann::json::object();
  for (const Route& route : router.routes()) {
    nlohmann::json operation = {
        {"summary", route.summary},
        {"parameters", path_parameters(route.pattern)},
        {"responses", {{"200", {{"description", "Başarılı"}}}}},
        {"x-guard", route.guard.name},
    };
    if (route.method != "GET" && route.method != "DELETE") {
      const std::string type = route.raw_body ? "application/octet-stream" : "application/json";
      operation["requestBody"] = {
          {"content", {{type, {{"schema", {{"type", route.raw_body ? "string" : "object"}}}}}}}};
    }
    // Routes sharing a pattern gather in one entry, told apart by method, whose key OpenAPI wants
    // in lower case.
    paths[route.pattern][core::ascii_lower(route.method)] = std::move(operation);
  }
  return {{"openapi", "3.0.2"},
          {"info",
           {{"title", std::string(core::PRODUCT_NAME)}, {"version", std::string(core::VERSION)}}},
          {"paths", paths}};
}

}  // namespace market::http
