#pragma once

#include <string>

#include "market/http/request.hpp"

namespace market::api {

// The query parameter `name`, which the endpoint cannot do without. Absent: core::ValidationError
// (422), like any query parameter that does not read as declared. Present but empty is "".
std::string required_query(const http::ApiRequest& request, const std::string& name);

}  // namespace market::api
