#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

#include "market/app/lifecycle.hpp"
#include "market/app/web_files.hpp"
#include "market/config.hpp"
#include "market/http/reply.hpp"
#include "market/http/router.hpp"

namespace market::app {

// The one HTTP application of both modes: the request layers, the route registry, the static
// interface and the start-up work. Built once per process; after assembly (routes and
// start-up steps registered) it is read-only and serves requests from any thread.
class App {
 public:
  // Finds the web folder, reads the start page and computes the Content-Security-Policy.
  // Throws std::runtime_error when the web folder or its `index.html` is missing.
  explicit App(Settings settings);

  const Settings& settings() const { return settings_; }
  http::Router& router() { return router_; }
  const http::Router& router() const { return router_; }
  Lifecycle& lifecycle() { return lifecycle_; }
  const std::string& csp() const { return csp_; }

  // Answers one request through every layer; `body` is its body as read (the framework's
  // request carries none when the body gate read it). Never throws: an unexpected failure is
  // logged (and recorded as a crash report on the shop computer) and answered with the fixed
  // 500 reply. A route that finds the database server unreachable (db::DbUnreachable) is
  // answered 503 through every layer, logged as a warning and not recorded as a crash.
  void serve(const httplib::Request& request, httplib::Response& response,
             std::string_view body = {}) const;

  // The refusal of a request that its head alone shows cannot be served, to be given before
  // its body is read and before any route or guard runs: text in its path, query or headers
  // that is not valid UTF-8 (400), a multipart form body (422), a declared body longer than
  // its route takes (413). std::nullopt to go on.
  std::optional<http::Reply> refuse_head(const httplib::Request& request) const;

  // The longest body the route serving `request` takes; DEFAULT_BODY_LIMIT where none does.
  std::size_t body_limit(const httplib::Request& request) const;

  // Answers `request` with `refusal`, made outside the routes, through the header layer (and
  // in the cloud the cross-origin rule, so that the calling page can read it).
  void serve_refusal(const httplib::Request& request, http::Reply refusal,
                     httplib::Response& response) const;

 private:
  http::Reply answer(const httplib::Request& request, std::string_view body) const;
  http::Reply dispatch(const httplib::Request& request, std::string_view body) const;
  http::Reply run_route(const http::Route& route, const http::ApiRequest& request) const;
  http::Reply fallback(const httplib::Request& request) const;
  void report_unexpected(const httplib::Request& request, std::exception_ptr failure) const;

  Settings settings_;
  WebFiles web_;
  std::string csp_;
  http::Router router_;
  Lifecycle lifecycle_;
};

// An App with every module's routes and start-up steps registered, in the fixed order.
std::unique_ptr<App> build_application(Settings settings);

}  // namespace market::app
