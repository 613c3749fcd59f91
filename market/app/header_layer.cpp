/*
 * Sets headers on a finished reply in two independent passes: security headers, with more of them
 * in cloud mode, then a Cache-Control chosen by path prefix.
 */
#include "market/app/header_layer.hpp"

#include "market/core/text/ascii.hpp"

namespace market::app {

void apply_header_layer(http::Reply& reply, const std::string& path, bool cloud,
                        const std::string& csp) {
  using core::starts_with;
  reply.set_header("X-Content-Type-Options", "nosniff");
  reply.set_header("Referrer-Policy", "same-origin");
  if (cloud) {
    reply.set_header("X-Frame-Options", "DENY");
    reply.set_header("Strict-Transport-Security", "max-age=31536000; includeSubDomains");
    reply.set_header("Permissions-Policy", "camera=(self), microphone=(), geolocation=()");
    if (!starts_with(path, "/api/")) reply.set_header("Content-Security-Policy", csp);
  }
  if (starts_with(path, "/api/")) {
    reply.set_header("Cache-Control", "no-store");
  } else if (starts_with(path, "/static/")) {
    reply.set_header("Cache-Control", "no-cache");
  } else if (starts_with(path, "/s/")) {
    // 31536000 seconds is 365 days, and immutable tells browsers not to revalidate, so content
    // under "/s/" needs a new URL whenever it changes.
    reply.set_header("Cache-Control", "public, max-age=31536000, immutable");
  }
}

}  // namespace market::app
