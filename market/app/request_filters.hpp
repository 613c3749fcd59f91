#pragma once

#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "market/http/reply.hpp"

namespace market::app {

// The shop computer's host-header check: a Host (without port) other than "127.0.0.1",
// "localhost" or "testserver" is refused with 400, so a page that re-points a name at
// 127.0.0.1 cannot reach the API. Returns the refusal, or std::nullopt to go on.
std::optional<http::Reply> check_local_host(const httplib::Request& request);

// The shop computer's origin rule: a state-changing request (anything but GET, HEAD and
// OPTIONS) whose Origin header is present and is not this server's own origin is refused
// with 403. A web page in the shop's browser can post to 127.0.0.1 without a preflight; this
// stops it.
std::optional<http::Reply> check_local_origin(const httplib::Request& request);

// The cloud's cross-origin rule: the origins in `allowed` may call with GET and POST and the
// request header Content-Type, without credentials. Answers preflight requests; for other
// requests returns std::nullopt, and `add_cors_headers` then marks the reply.
std::optional<http::Reply> answer_cors_preflight(const httplib::Request& request,
                                                 const std::vector<std::string>& allowed);
void add_cors_headers(http::Reply& reply, const httplib::Request& request,
                      const std::vector<std::string>& allowed);

}  // namespace market::app
