#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "market/http/body_limits.hpp"
#include "market/http/reply.hpp"
#include "market/http/request.hpp"

namespace market::http {

// Who may call a route. `check` runs before the handler and refuses by throwing
// core::HttpError; whatever it returns (a signed-in user's context, say) is handed to the
// handler through GuardedRequest::guard_result. `name` describes it in the API description.
struct Guard {
  std::string name;
  std::function<std::any(const ApiRequest&)> check;

  // No check at all: anyone may call.
  static Guard none();
};

// What a handler receives: the request and the guard's result.
struct GuardedRequest {
  const ApiRequest& request;
  std::any& guard_result;
};

using Handler = std::function<Reply(GuardedRequest&)>;

// One endpoint as data. `pattern` is a path whose segments may be `{name}` placeholders, each
// matching one non-empty segment. `raw_body` marks endpoints that read a body which is not
// JSON (file uploads, provider callbacks). `body_limit` is the longest body in bytes the
// endpoint takes; a longer one is refused with 413, unread when its length is declared and
// as soon as it crosses the limit when it comes in chunks. `permissions` names what a
// signed-in caller must hold, any one of them, for every call: the operation refuses with 403
// without it. Empty when no permission is needed or when which one depends on the path or body.
struct Route {
  std::string method;
  std::string pattern;
  Guard guard;
  Handler handler;
  std::string summary;
  std::vector<std::string> permissions = {};
  bool raw_body = false;
  std::size_t body_limit = DEFAULT_BODY_LIMIT;
};

// The outcome of looking a request up in the registry.
struct RouteMatch {
  const Route* route = nullptr;                    // the route serving method and path
  std::map<std::string, std::string> path_params;  // its placeholders' values
  std::vector<std::string> other_methods;          // methods that serve the path otherwise
};

// The registry of every API endpoint. Routes are added at start-up, before serving; lookups
// afterwards are read-only and safe from any thread. The first route added wins when two
// patterns match one path.
class Router {
 public:
  // Adds a route. Throws std::invalid_argument for a pattern that does not begin with "/".
  void add(Route route);
  RouteMatch match(const std::string& method, const std::string& path) const;
  const std::vector<Route>& routes() const { return routes_; }
  // The longest body any route takes (DEFAULT_BODY_LIMIT when none takes more).
  std::size_t largest_body_limit() const { return largest_body_limit_; }

 private:
  std::vector<Route> routes_;
  std::size_t largest_body_limit_ = DEFAULT_BODY_LIMIT;
  std::vector<std::vector<std::string>> patterns_;  // each route's pattern, split at '/'
};

}  // namespace market::http
