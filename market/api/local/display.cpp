/*
 * Serves the customer display: its stored state, and the window that shows it. A posted basket is
 * checked to be a JSON object, stored through `hw::set_display_state`, and what that call returns
 * is then sent to the branch's pole display. The window routes work through the hooks from
 * `core::customer_window_hooks()`, which may be unset.
 */
#include "market/api/local/display.hpp"

#include "market/api/body_reader.hpp"
#include "market/api/guards.hpp"
#include "market/core/customer_window.hpp"
#include "market/core/errors.hpp"
#include "market/core/text/utf8.hpp"
#include "market/hw/display/display_state.hpp"
#include "market/hw/display/pole_display.hpp"
#include "market/hw/display/pole_lines.hpp"
#include "market/log.hpp"
#include "market/services/common/branch.hpp"

namespace market::api::local {
namespace {

using nlohmann::json;

http::Reply state(http::GuardedRequest&) {
  return http::Reply::json(hw::get_display_state());
}

// The pole display never fails the request: the basket is stored, and a display that is
// missing, busy or given bad data only leaves a warning.
void show_on_pole(services::Ctx& ctx, const json& shown) {
  try {
    const hw::PoleSettings settings =
        hw::pole_settings_from(services::branch_setting(ctx, "musteri_ekrani"));
    // An empty port means no pole display is configured, so it returns quietly and no warning is
    // logged for each basket.
    if (settings.port.empty()) return;
    const hw::PoleLines lines = hw::pole_lines(shown);
    hw::send_vfd(settings, lines.line1, lines.line2);
  } catch (const std::exception& e) {
    // The exception text may contain line breaks; escaping them keeps the warning on one log line.
    logger("market.local")
        ->warn("müşteri göstergesi: {}", core::escape_for_log(e.what(), core::LineBreaks::escape));
  }
}

http::Reply post_state(http::GuardedRequest& g) {
  const json& body = g.request.body();
  BodyReader reader;
  // The empty array is the path of the body itself, so a refusal points at the body as a whole and
  // not at a field in it.
  reader.is_object(body, json::array());
  reader.finish();
  // The state is stored while the arguments are evaluated, before the pole is touched, so a pole
  // failure cannot lose the basket.
  show_on_pole(*scope(g).ctx, hw::set_display_state(body));
  return http::Reply::json({{"ok", true}});
}

http::Reply window_open(http::GuardedRequest&) {
  const auto hooks = core::customer_window_hooks();
  // With no `is_open` hook the `&&` stops early and the answer is false.
  return http::Reply::json({{"open", hooks.is_open && hooks.is_open()}});
}

http::Reply toggle_window(http::GuardedRequest&) {
  const auto hooks = core::customer_window_hooks();
  // A missing hook is an ordinary answer, not an error: `browser` lets the page tell it from a
  // toggle that failed.
  if (!hooks.toggle) return http::Reply::json({{"ok", false}, {"browser", true}});
  bool open = false;
  try {
    open = hooks.toggle();
  } catch (const std::exception& e) {
    // Unlike the pole display, a failed toggle is reported to the caller, with the cause appended.
    throw core::BizError(std::string("Müşteri ekranı açılamadı: ") + e.what());
  }
  return http::Reply::json({{"ok", true}, {"open", open}});
}

}  // namespace

void add_display_routes(http::Router& router) {
  router.add({"GET", "/api/local/display", local_only(), state, "Müşteri ekranının durumu"});
  router.add(
      {"POST", "/api/local/display", local_ctx(), post_state, "Sepeti müşteri ekranına gönderme"});
  router.add(
      {"GET", "/api/local/display/open", local_only(), window_open, "Müşteri penceresi açık mı"});
  router.add({"POST", "/api/local/display/open", local_ctx(), toggle_window,
              "Müşteri penceresini açma veya kapatma"});
}

}  // namespace market::api::local
