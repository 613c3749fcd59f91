#pragma once

#include <string>

#include "market/http/reply.hpp"

namespace market::app {

// Adds the common security and caching headers to a reply on its way out. `csp` is the
// computed Content-Security-Policy. On the "/api/", "/static/" and "/s/" prefixes the layer's
// Cache-Control replaces the endpoint's; elsewhere an endpoint's own value survives.
void apply_header_layer(http::Reply& reply, const std::string& path, bool cloud,
                        const std::string& csp);

}  // namespace market::app
