/*
 * Decides from a request's headers and method whether it may go on, for a local server and for
 * cross-origin callers. The checks keep no state: each returns a finished reply that ends the
 * request, or std::nullopt to let it continue. A cross-origin call passes through two functions,
 * one answering the preflight and one marking the reply to the actual request.
 */
#include "market/app/request_filters.hpp"

#include <algorithm>

#include "market/core/text/ascii.hpp"

namespace market::app {
namespace {

// The host part of a Host header: "[::1]:4900" gives "[::1]", "localhost:4900" gives
// "localhost".
std::string host_without_port(const std::string& host) {
  // With no closing bracket, find gives npos and npos + 1 wraps to 0, so "[::1" yields an empty
  // host, which check_local_host refuses.
  if (!host.empty() && host.front() == '[') return host.substr(0, host.find(']') + 1);
  return host.substr(0, host.find(':'));
}

bool is_safe_method(const std::string& method) {
  return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Walks the comma-separated list and fails on the first foreign name. For "Content-Type, X-Id" the
// comma is at 12, so the next name starts at 13, is trimmed and lowercased to "x-id", and the
// result is false. Empty items are skipped, so an absent or empty header passes.
bool only_content_type_requested(const std::string& header_list) {
  std::size_t start = 0;
  while (start <= header_list.size()) {
    std::size_t comma = header_list.find(',', start);
    if (comma == std::string::npos) comma = header_list.size();
    const std::string name =
        core::ascii_lower(core::trim(std::string_view(header_list).substr(start, comma - start)));
    if (!name.empty() && name != "content-type") return false;
    start = comma + 1;
  }
  return true;
}

}  // namespace

std::optional<http::Reply> check_local_host(const httplib::Request& request) {
  const std::string host = core::ascii_lower(host_without_port(request.get_header_value("Host")));
  // A missing Host header reads as an empty string and is refused too.
  if (host == "127.0.0.1" || host == "localhost" || host == "testserver") return std::nullopt;
  return http::Reply::text("Invalid host header", "text/plain; charset=utf-8", 400);
}

std::optional<http::Reply> check_local_origin(const httplib::Request& request) {
  if (is_safe_method(request.method) || !request.has_header("Origin")) return std::nullopt;
  const std::string origin = core::ascii_lower(request.get_header_value("Origin"));
  const std::string own = "http://" + core::ascii_lower(request.get_header_value("Host"));
  if (origin == own) return std::nullopt;
  return http::Reply::json({{"detail", "Bu istek başka bir siteden geldiği için reddedildi"}}, 403);
}

std::optional<http::Reply> answer_cors_preflight(const httplib::Request& request,
                                                 const std::vector<std::string>& allowed) {
  if (request.method != "OPTIONS" || !request.has_header("Origin") ||
      !request.has_header("Access-Control-Request-Method")) {
    return std::nullopt;
  }
  const std::string origin = request.get_header_value("Origin");
  const std::string method = request.get_header_value("Access-Control-Request-Method");
  const bool ok =
      contains(allowed, origin) && (method == "GET" || method == "POST") &&
      only_content_type_requested(request.get_header_value("Access-Control-Request-Headers"));
  http::Reply reply = http::Reply::text(ok ? "OK" : "Disallowed CORS request",
                                        "text/plain; charset=utf-8", ok ? 200 : 400);
  // Set on refusals as well, since the answer depends on the origin either way.
  reply.set_header("Vary", "Origin");
  if (ok) {
    reply.set_header("Access-Control-Allow-Origin", origin);
    reply.set_header("Access-Control-Allow-Methods", "GET, POST");
    reply.set_header("Access-Control-Allow-Headers", "Content-Type");
    reply.set_header("Access-Control-Max-Age", "600");
  }
  return reply;
}

void add_cors_headers(http::Reply& reply, const httplib::Request& request,
                      const std::vector<std::string>& allowed) {
  const std::string origin = request.get_header_value("Origin");
  if (origin.empty() || !contains(allowed, origin)) return;
  reply.set_header("Access-Control-Allow-Origin", origin);
  reply.set_header("Vary", "Origin");
}

}  // namespace market::app
