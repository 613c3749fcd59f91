/*
 * Takes a request through nested layers: serve calls answer, which applies the mode's CORS or
 * local checks, then dispatch, which picks a route or the fallback, and run_route, which checks
 * the guard before the handler. The three expected error types become replies inside run_route, so
 * they still pass through the outer layers; other exceptions unwind to serve and get the fixed
 * 500. The request methods are const and keep per-request state in locals, which lets threads
 * share one App.
 */
#include "market/app/app.hpp"

#include "market/app/csp.hpp"
#include "market/app/error_replies.hpp"
#include "market/app/header_layer.hpp"
#include "market/app/request_filters.hpp"
#include "market/core/ascii.hpp"
#include "market/core/crash.hpp"
#include "market/core/failure.hpp"
#include "market/core/version.hpp"
#include "market/log.hpp"

namespace market::app {
namespace {

const std::string STATIC_PREFIX = "/static/";
// The path changes with the version, which is why the header layer can mark files under /s/
// immutable: a new version has new addresses.
const std::string VERSIONED_PREFIX = "/s/" + std::string(core::VERSION) + "/";

void write_reply(const Reply& reply, httplib::Response& response) {
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  response.set_content(reply.body, reply.content_type.c_str());
}

// The failure's own text, without its type: what the crash report's message quotes.
std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return core::failure_summary(failure);
  }
}

}  // namespace

// Members initialise in declaration order: web_ reads settings_, and csp_ reads the folder web_
// found, so the order of the fields in the class matters.
App::App(Settings settings)
    : settings_(std::move(settings)),
      web_(locate_web_dir(settings_.web_dir)),
      csp_(content_security_policy(web_.dir())) {}

void App::serve(const httplib::Request& request, httplib::Response& response) const {
  try {
    Reply reply = answer(request);
    apply_header_layer(reply, request.path, settings_.is_cloud(), csp_);
    write_reply(reply, response);
  } catch (...) {
    report_unexpected(request, std::current_exception());
    // A failure inside write_reply can leave some headers already set; clearing them keeps them
    // out of the 500 reply.
    response.headers.clear();
    write_reply(unexpected_failure_reply(), response);
  }
}

Reply App::answer(const httplib::Request& request) const {
  if (settings_.is_cloud()) {
    if (auto preflight = answer_cors_preflight(request, settings_.cors_origins)) return *preflight;
    Reply reply = dispatch(request);
    add_cors_headers(reply, request, settings_.cors_origins);
    return reply;
  }
  // The shop computer keeps its host check whatever HOST says: it always serves the
  // machine's own browser and window.
  if (auto refused = check_local_host(request)) return *refused;
  if (auto refused = check_local_origin(request)) return *refused;
  return dispatch(request);
}

Reply App::dispatch(const httplib::Request& request) const {
  const bool get = request.method == "GET" || request.method == "HEAD";
  RouteMatch match = router_.match(get ? "GET" : request.method, request.path);
  if (match.route) {
    ApiRequest api(request, std::move(match.path_params),
                   !settings_.is_cloud() && !match.route->raw_body);
    return run_route(*match.route, api);
  }
  // HEAD counts as GET here. For other methods no match means 405, even when the path itself is
  // unknown.
  if (get) return fallback(request);
  Reply refused = reply_for(core::HttpError(405));
  refused.set_header("Allow", "GET");
  return refused;
}

Reply App::run_route(const Route& route, const ApiRequest& request) const {
  try {
    // The guard runs inside the try and before the handler: if it throws, the handler never runs
    // and the error still becomes a normal reply.
    std::any guard_result = route.guard.check(request);
    GuardedRequest guarded{request, guard_result};
    return route.handler(guarded);
  } catch (const core::BizError& e) {
    return reply_for(e);
  } catch (const core::HttpError& e) {
    return reply_for(e);
  } catch (const core::ValidationError& e) {
    return reply_for(e);
  }
}

Reply App::fallback(const httplib::Request& request) const {
  const std::string& path = request.path;
  // The first matching prefix decides, so a missing file gives 404 and not the start page. For
  // "/static/js/a.js" the lookup receives "js/a.js".
  for (const std::string& prefix : {STATIC_PREFIX, VERSIONED_PREFIX}) {
    if (!core::starts_with(path, prefix)) continue;
    if (auto file = web_.serve(path.substr(prefix.size()))) return *file;
    return reply_for(core::HttpError(404));
  }
  // Keeps an unknown API address from being answered with the start page's HTML.
  if (core::starts_with(path, "/api/")) {
    return Reply::json({{"detail", "Bulunamadı"}}, 404);
  }
  return web_.start_page();
}

void App::report_unexpected(const httplib::Request& request, std::exception_ptr failure) const {
  try {
    logger("market")->error("beklenmeyen hata: {} {}\n{}", request.method, request.path,
                            core::failure_traceback(failure));
  } catch (...) {
    // Logging must not turn one failure into a dropped connection.
  }
  if (settings_.is_cloud()) return;
  // Null when no crash reports were installed; build_application installs them before it creates
  // the App.
  if (core::CrashReports* reports = core::crash_reports()) {
    reports->record("sunucu", request.method + " " + request.path + ": " + failure_text(failure),
                    nlohmann::json(), failure);
  }
}

}  // namespace market::app
