#pragma once

#include <nlohmann/json.hpp>

#include "market/http/router.hpp"

namespace market::http {

// The machine-readable description (OpenAPI 3) of every route in `router`: its method, path
// with parameters, guard and summary.
nlohmann::json openapi_document(const Router& router);

}  // namespace market::http
