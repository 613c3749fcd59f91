/*
 * Sets up the web context and settings that the program's views share, and steers what those views
 * do with links and downloads. A navigation passes through decide_policy, which leaves it to
 * WebKit, hands it to the system browser or turns it into a download. Downloads arrive through the
 * context's signal and get their destination from a handler of their own. The callbacks receive
 * the shell as a plain pointer, so it has to stay alive while they are connected.
 */
#include "kasa/web_shell.hpp"

#include <memory>

#include "kasa/links.hpp"
#include "market/launcher/browser.hpp"
#include "market/launcher/uncaught.hpp"
#include "market/log.hpp"

namespace kasa {
namespace {

namespace fs = std::filesystem;
using market::launcher::run_reporting;

// GLib's child watch collects the exit status itself, so the browser leaves no zombie process; the
// callback it requires has nothing left to do.
void reap_child(GPid, gint, gpointer) {}

void open_outside(const std::string& uri) {
  try {
    g_child_watch_add(market::launcher::start_browser(uri), reap_child, nullptr);
  } catch (const std::exception& e) {
    // A browser that cannot be started is only logged; decide_policy still ignores the navigation,
    // so the view stays on its page.
    market::logger("market.kasa")->warn("tarayıcı açılamadı: {}", e.what());
  }
}

// A new-window request counts whatever its navigation type, since a script can ask for one without
// a clicked link.
bool is_link(WebKitNavigationPolicyDecision* decision, WebKitPolicyDecisionType type) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  return type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
         webkit_navigation_action_get_navigation_type(action) ==
             WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
}

std::string target_of(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer data) {
  const auto* shell = static_cast<const WebShell*>(data);
  gboolean handled = FALSE;
  run_reporting([&] {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // Only the page itself becomes a download; an unsupported image or frame inside a page is
      // left to WebKit's default handling.
      if (!webkit_response_policy_decision_is_mime_type_supported(response) &&
          webkit_response_policy_decision_is_main_frame_main_resource(response)) {
        webkit_policy_decision_download(decision);
        handled = TRUE;
      }
      return;
    }
    // Both remaining decision types, navigation and new window, carry this class, so the cast fits
    // either.
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    const std::string uri = target_of(navigation);
    if (is_link(navigation, type) && is_other_site(uri, shell->address())) {
      open_outside(uri);
      webkit_policy_decision_ignore(decision);
      // Set only after the decision has been made, because TRUE tells WebKit not to apply its
      // default.
      handled = TRUE;
    }
  });
  return handled;
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto* folder = static_cast<const fs::path*>(data);
  run_reporting([&] {
    const fs::path target = free_download_path(*folder, suggested);
    std::unique_ptr<char, decltype(&g_free)> uri(
        g_filename_to_uri(target.c_str(), nullptr, nullptr), &g_free);
    if (uri) webkit_download_set_destination(download, uri.get());
  });
  // TRUE ends the signal, so WebKit's default handler does not choose another place.
  return TRUE;
}

// GLib calls this when the handler's closure is released, which ends the life of the copied folder
// path.
void forget_folder(gpointer data, GClosure*) {
  delete static_cast<fs::path*>(data);
}

// The download gets its own copy of the folder: it may outlive the shell that started it.
void download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  const auto* shell = static_cast<const WebShell*>(data);
  g_signal_connect_data(download, "decide-destination", G_CALLBACK(decide_destination),
                        new fs::path(shell->options().downloads_dir), forget_folder,
                        GConnectFlags{});
}

}  // namespace

WebShell::WebShell(ShellOptions options) : options_(std::move(options)) {
  // Both folders are made before any WebKit object exists, so a failure here throws with nothing
  // to release.
  fs::create_directories(options_.storage_dir);
  fs::create_directories(options_.downloads_dir);
  const std::string data = options_.storage_dir.string();
  const std::string cache = (options_.storage_dir / "onbellek").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  // The data directory alone does not keep cookies; without this call they would last only as long
  // as the process.
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager),
      (options_.storage_dir / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager.
  g_object_unref(manager);
  // The pages come from this computer, so memory caches buy nothing; and the pages need no
  // GPU, while GL compositing (software GL where the machine has no GPU driver) costs the web
  // process about 85 MB.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  settings_ = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings_,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Connected on the shared context, so one handler covers the downloads of every view made here.
  g_signal_connect(context_, "download-started", G_CALLBACK(download_started), this);
}

WebShell::~WebShell() {
  // A view may still hold a reference to the context, which would otherwise keep calling back with
  // a dead pointer.
  g_signal_handlers_disconnect_by_data(context_, this);
  g_object_unref(settings_);
  g_object_unref(context_);
}

GtkWidget* WebShell::new_view(const std::string& uri) {
  // The context can be given only at construction, so it is passed as a property here.
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings_, nullptr));
  GdkRGBA colour;
  gdk_rgba_parse(&colour, BACKGROUND);
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &colour);
  // Connected before the load starts, so the first navigation is also decided by decide_policy.
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), this);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  return view;
}

void paint_background(GtkWidget* window) {
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = std::string("window { background-color: ") + BACKGROUND + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  // The provider is attached to this window's own style context, so the rule does not reach other
  // windows.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace kasa
