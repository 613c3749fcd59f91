/*
 * Fetches a query parameter that must be present and throws a validation error naming it when it
 * is absent.
 */
#include "market/api/required_query.hpp"

#include "market/core/errors.hpp"

namespace market::api {

std::string required_query(const http::ApiRequest& request, const std::string& name) {
  auto value = request.query(name);
  if (!value) {
    throw core::ValidationError(nlohmann::json::array(
        {http::validation_problem("query", name, "Bu alan zorunludur", "value_error.missing")}));
  }
  // The explicit move matters: returning `*value` alone would copy the string.
  return std::move(*value);
}

}  // namespace market::api
