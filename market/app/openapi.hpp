#pragma once

#include <nlohmann/json.hpp>

#include "market/app/router.hpp"

namespace market::app {

// The machine-readable description (OpenAPI 3) of every route in `router`: its method, path
// with parameters, guard and summary.
nlohmann::json openapi_document(const Router& router);

}  // namespace market::app
