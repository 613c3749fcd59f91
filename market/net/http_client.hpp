#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The one place where the program opens outbound HTTP connections (libcurl). Every call has
// a time-out, https certificates and host names are always verified against the system's
// trust store, only http and https are spoken, and redirects are never followed (a caller
// that was given an address talks to that address and no other). Safe to call from any
// thread at once; every call uses a connection of its own, so nothing is shared between
// calls.
namespace market::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  // Absolute http or https URL, query included; the caller encodes it.
  std::string url;
  HttpHeaders headers;
  // Sent as it is; with a non-empty body set the matching Content-Type header yourself.
  std::string body;
  // The whole exchange (connect, TLS, send, receive) must end within this time.
  std::int64_t timeout_ms = 15000;
  // Basic authentication, when set.
  std::optional<std::pair<std::string, std::string>> basic_auth;
  // A longer answer is a failure rather than an unbounded allocation.
  std::size_t max_body_bytes = 16 * 1024 * 1024;
};

struct HttpResponse {
  int status = 0;
  std::string body;
  // The final response's headers in arrival order, names as the server wrote them.
  HttpHeaders headers;

  // 200 to 299.
  bool ok() const { return status >= 200 && status < 300; }
  // The first header of that name (compared ignoring ASCII case), or "" when absent.
  std::string header(std::string_view name) const;
};

// No answer could be had: the address did not resolve or refused, the time-out passed, the
// certificate did not verify, the answer was too long or not HTTP. `what()` says which in
// libcurl's words, never with the request's body or credentials.
struct NetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Sends `request` and returns whatever status the server answered (a 500 is an answer, not
// a NetError). Throws NetError as above and std::invalid_argument for a request without URL
// or method, or with a time-out not above 0.
HttpResponse send(const HttpRequest& request);

}  // namespace market::net
