/*
 * Takes each request through fixed layers to a reply. serve() calls answer(), which applies the
 * cross-origin rule in the cloud or the host and origin checks on the shop computer, then
 * dispatch() picks a route or the static fallback. run_route() turns expected exceptions into
 * replies; others travel up to serve(), which reports them and sends the fixed failure reply.
 * refuse_head() and serve_refusal() cover requests turned away before their body is read.
 */
#include "market/app/app.hpp"

#include "market/app/csp.hpp"
#include "market/app/error_replies.hpp"
#include "market/app/header_layer.hpp"
#include "market/app/request_filters.hpp"
#include "market/app/request_head.hpp"
#include "market/core/crash.hpp"
#include "market/core/failure.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/version.hpp"
#include "market/db/error.hpp"
#include "market/http/body_limits.hpp"
#include "market/log.hpp"

namespace market::app {
namespace {

const std::string STATIC_PREFIX = "/static/";
// Holds the running version, so a path with a different version does not match and gets the start
// page from fallback().
const std::string VERSIONED_PREFIX = "/s/" + std::string(core::VERSION) + "/";

void write_reply(const http::Reply& reply, httplib::Response& response) {
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  response.set_content(reply.body, reply.content_type.c_str());
}

// The method whose routes serve `request`: GET routes answer HEAD too.
const std::string& route_method(const httplib::Request& request) {
  static const std::string GET = "GET";
  return request.method == "HEAD" ? GET : request.method;
}

// The failure's own text, without its type: what the crash report's message quotes.
std::string failure_text(const std::exception_ptr& failure) {
  // Rethrowing is the only way to look inside an exception_ptr; anything not derived from
  // std::exception has no what() and gets the summary instead.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return core::failure_summary(failure);
  }
}

}  // namespace

// Members are initialised in the order the class declares them: web_ reads settings_, and csp_
// reads web_. Changing that order in the header would use members before they exist.
App::App(Settings settings)
    : settings_(std::move(settings)),
      web_(locate_web_dir(settings_.web_dir)),
      csp_(content_security_policy(web_.dir())) {}

void App::serve(const httplib::Request& request, httplib::Response& response,
                std::string_view body) const {
  try {
    http::Reply reply = answer(request, body);
    apply_header_layer(reply, request.path, settings_.is_cloud(), csp_);
    write_reply(reply, response);
  } catch (...) {
    report_unexpected(request, std::current_exception());
    // set_header adds to what is there, so headers from a reply that failed halfway would
    // otherwise be sent with this one.
    response.headers.clear();
    write_reply(unexpected_failure_reply(), response);
  }
}

// Cheapest route to a refusal: the text checks come first, so the path is known to be valid UTF-8
// before it is matched against the routes for their limit.
std::optional<http::Reply> App::refuse_head(const httplib::Request& request) const {
  if (auto refused = refuse_text_not_utf8(request)) return refused;
  if (auto refused = refuse_form_body(request)) return refused;
  const std::size_t declared = declared_body_length(request);
  if (declared == 0) return std::nullopt;
  const std::size_t limit = body_limit(request);
  // A body of exactly the limit passes: with a limit of 100, 100 is accepted and 101 is refused.
  if (declared > limit) return reply_for(http::body_too_large(limit));
  return std::nullopt;
}

std::size_t App::body_limit(const httplib::Request& request) const {
  // Matches as dispatch() does, with HEAD looked up as GET, so the limit belongs to the route that
  // will serve the request.
  const http::RouteMatch match = router_.match(route_method(request), request.path);
  return match.route ? match.route->body_limit : http::DEFAULT_BODY_LIMIT;
}

void App::serve_refusal(const httplib::Request& request, http::Reply refusal,
                        httplib::Response& response) const {
  if (settings_.is_cloud()) add_cors_headers(refusal, request, settings_.cors_origins);
  apply_header_layer(refusal, request.path, settings_.is_cloud(), csp_);
  write_reply(refusal, response);
}

http::Reply App::answer(const httplib::Request& request, std::string_view body) const {
  if (settings_.is_cloud()) {
    // A preflight is answered here, before any route or guard runs.
    if (auto preflight = answer_cors_preflight(request, settings_.cors_origins)) return *preflight;
    http::Reply reply = dispatch(request, body);
    // Added after dispatch so that refusals made by routes carry the headers too and the calling
    // page can read them.
    add_cors_headers(reply, request, settings_.cors_origins);
    return reply;
  }
  // The shop computer keeps its host check whatever HOST says: it always serves the
  // machine's own browser and window.
  if (auto refused = check_local_host(request)) return *refused;
  if (auto refused = check_local_origin(request)) return *refused;
  return dispatch(request, body);
}

http::Reply App::dispatch(const httplib::Request& request, std::string_view body) const {
  const std::string& method = route_method(request);
  http::RouteMatch match = router_.match(method, request.path);
  if (match.route) {
    http::ApiRequest api(request, body, std::move(match.path_params),
                         !settings_.is_cloud() && !match.route->raw_body);
    return run_route(*match.route, api);
  }
  // HEAD counts as GET here and reaches the fallback; other methods without a route get 405, even
  // on an unknown path.
  if (method == "GET") return fallback(request);
  http::Reply refused = reply_for(core::HttpError(405));
  refused.set_header("Allow", "GET");
  return refused;
}

http::Reply App::run_route(const http::Route& route, const http::ApiRequest& request) const {
  try {
    // The guard runs before the handler and its result stays alive until the handler is done. If
    // either throws, the result is destroyed before the catch body builds the reply.
    std::any guard_result = route.guard.check(request);
    http::GuardedRequest guarded{request, guard_result};
    return route.handler(guarded);
  } catch (const core::BizError& e) {
    return reply_for(e);
  } catch (const core::HttpError& e) {
    return reply_for(e);
  } catch (const core::ValidationError& e) {
    return reply_for(e);
  } catch (const db::DbUnreachable& e) {
    // Method and path come from the client; escaping line breaks keeps one request from writing
    // extra log lines.
    logger("market")->warn("veritabanına ulaşılamıyor: {} {}: {}",
                           core::escape_for_log(request.method(), core::LineBreaks::escape),
                           core::escape_for_log(request.path(), core::LineBreaks::escape),
                           core::escape_for_log(e.what(), core::LineBreaks::escape));
    return database_unreachable_reply();
  } catch (const db::DiskFullError& e) {
    logger("market")->error("disk dolu: {}", e.what());
    return disk_full_reply();
  }
}

http::Reply App::fallback(const httplib::Request& request) const {
  const std::string& path = request.path;
  for (const std::string& prefix : {STATIC_PREFIX, VERSIONED_PREFIX}) {
    if (!core::starts_with(path, prefix)) continue;
    // The prefix is cut off first: "/static/css/api-docs.css" is looked up as "css/api-docs.css".
    // A missing file is a 404 and never the start page.
    if (auto file = web_.serve(path.substr(prefix.size()))) return *file;
    return reply_for(core::HttpError(404));
  }
  // An unknown API path answers JSON, so a script calling it does not receive the HTML start page.
  if (core::starts_with(path, "/api/")) {
    return http::Reply::json({{"detail", "Bulunamadı"}}, 404);
  }
  // Any other path gets the start page with no 404, whatever the path says.
  return web_.start_page();
}

void App::report_unexpected(const httplib::Request& request, std::exception_ptr failure) const {
  try {
    logger("market")->error("beklenmeyen hata: {} {}\n{}",
                            core::escape_for_log(request.method, core::LineBreaks::escape),
                            core::escape_for_log(request.path, core::LineBreaks::escape),
                            core::failure_traceback(failure));
  } catch (...) {
    // Logging must not turn one failure into a dropped connection.
  }
  if (settings_.is_cloud()) return;
  // The reports may not be set up, in which case the log entry above is the only record.
  if (core::CrashReports* reports = core::crash_reports()) {
    reports->record("sunucu", request.method + " " + request.path + ": " + failure_text(failure),
                    nlohmann::json(), failure);
  }
}

}  // namespace market::app
