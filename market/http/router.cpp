/*
 * Routes requests by comparing paths segment by segment. Patterns and request paths are split at
 * '/' by the same function, so both follow the same rules on empty segments. add() stores the
 * split pattern at the same index as its route, and match() relies on that pairing while it walks
 * the two lists and gathers the serving route and the methods of the others that fit.
 */
#include "market/http/router.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace market::http {
namespace {

// Expects a leading '/', which is skipped unchecked. "/a/b" gives "a", "b"; "/a/" gives "a" and an
// empty segment, so it does not match "/a"; "/" gives one empty segment. The views point into
// `path`, which must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

bool is_placeholder(std::string_view segment) {
  // The size test leaves "{}" an ordinary literal segment, since it has no name to store a value
  // under.
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

bool match_segments(const std::vector<std::string>& want, const std::vector<std::string_view>& have,
                    std::map<std::string, std::string>& params) {
  if (want.size() != have.size()) return false;
  std::map<std::string, std::string> found;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (is_placeholder(want[i])) {
      if (have[i].empty()) return false;
      found.emplace(want[i].substr(1, want[i].size() - 2), std::string(have[i]));
    } else if (want[i] != have[i]) {
      return false;
    }
  }
  // Written only after every segment fits, so a failed match leaves `params` as it was.
  params = std::move(found);
  return true;
}

}  // namespace

Guard Guard::none() {
  return Guard{"none", [](const ApiRequest&) { return std::any(); }};
}

void Router::add(Route route) {
  if (route.pattern.empty() || route.pattern.front() != '/') {
    throw std::invalid_argument("route pattern must begin with '/': " + route.pattern);
  }
  std::vector<std::string> pattern;
  for (std::string_view segment : segments(route.pattern)) pattern.emplace_back(segment);
  patterns_.push_back(std::move(pattern));
  largest_body_limit_ = std::max(largest_body_limit_, route.body_limit);
  routes_.push_back(std::move(route));
}

RouteMatch Router::match(const std::string& method, const std::string& path) const {
  RouteMatch result;
  if (path.empty() || path.front() != '/') return result;
  const std::vector<std::string_view> have = segments(path);
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    const Route& route = routes_[i];
    std::map<std::string, std::string> params;
    if (!match_segments(patterns_[i], have, params)) continue;
    if (route.method == method) {
      if (!result.route) {
        // Points into routes_, so a later add() may leave it dangling.
        result.route = &route;
        result.path_params = std::move(params);
      }
    } else {
      // Collected even when a route was found, and a method appears once per matching route, so
      // repeats are possible.
      result.other_methods.push_back(route.method);
    }
  }
  return result;
}

}  // namespace market::http
