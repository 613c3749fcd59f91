#pragma once

#include <memory>
#include <string>

#include <httplib.h>

#include "market/app/lifecycle.hpp"
#include "market/app/reply.hpp"
#include "market/app/router.hpp"
#include "market/app/web_files.hpp"
#include "market/config.hpp"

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
  Router& router() { return router_; }
  const Router& router() const { return router_; }
  Lifecycle& lifecycle() { return lifecycle_; }
  const std::string& csp() const { return csp_; }

  // Answers one request through every layer. Never throws: an unexpected failure is logged
  // (and recorded as a crash report on the shop computer) and answered with the fixed 500
  // reply.
  void serve(const httplib::Request& request, httplib::Response& response) const;

 private:
  Reply answer(const httplib::Request& request) const;
  Reply dispatch(const httplib::Request& request) const;
  Reply run_route(const Route& route, const ApiRequest& request) const;
  Reply fallback(const httplib::Request& request) const;
  void report_unexpected(const httplib::Request& request, std::exception_ptr failure) const;

  Settings settings_;
  WebFiles web_;
  std::string csp_;
  Router router_;
  Lifecycle lifecycle_;
};

// An App with every module's routes and start-up steps registered, in the fixed order.
std::unique_ptr<App> build_application(Settings settings);

}  // namespace market::app
