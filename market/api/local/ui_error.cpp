/*
 * Turns a failure posted by the web interface into a crash report. Text fields are cut to fixed
 * lengths, so a huge stack or message cannot swell the report.
 */
#include "market/api/local/ui_error.hpp"

#include "market/api/guards.hpp"
#include "market/core/crash.hpp"
#include "market/core/text/utf8.hpp"

namespace market::api::local {
namespace {

// A body value as text, cut to `limit` characters; absent or null is "".
std::string text_of(const nlohmann::json& body, const char* key, std::size_t limit) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return "";
  // A value that is not a string is kept as its JSON text, so the number 42 becomes "42" and the
  // report is not lost over a wrong kind.
  const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  return core::first_chars(text, limit);
}

http::Reply record_ui_error(http::GuardedRequest& guarded) {
  const nlohmann::json& body = guarded.request.body();
  nlohmann::json detail = {
      {"kaynak", text_of(body, "source", 200)},
      {"satir", body.value("line", nlohmann::json())},
      {"yigin", text_of(body, "stack", 3000)},
      {"sayfa", text_of(body, "page", 100)},
  };
  // The recorder may be absent; the report is then dropped and the page still gets `ok`.
  if (core::CrashReports* reports = core::crash_reports()) {
    reports->record("arayuz", text_of(body, "message", 500), detail);
  }
  return http::Reply::json({{"ok", true}});
}

}  // namespace

void add_ui_error_routes(http::Router& router) {
  router.add({"POST", "/api/local/ui-error", local_only(), record_ui_error,
              "Arayüzde yakalanan bir hatayı hata raporu olarak kaydeder"});
}

}  // namespace market::api::local
