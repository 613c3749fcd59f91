/*
 * Builds the main window around one web view and follows both through GTK signals that carry the
 * object's pointer. Load signals keep two flags that tell a page that really arrived from one that
 * failed, and the destroy signal clears the pointers and reports the closing to the owner.
 */
#include "kasa/main_window.hpp"

#include "market/core/version.hpp"
#include "market/launcher/uncaught.hpp"
#include "market/log.hpp"

namespace kasa {

MainWindow::MainWindow(WebShell& shell, std::function<void()> on_closed)
    : on_closed_(std::move(on_closed)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, std::string(market::core::PRODUCT_NAME).c_str());
  gtk_window_set_default_size(window, MAIN_WIDTH, MAIN_HEIGHT);
  gtk_widget_set_size_request(window_, MAIN_MIN_WIDTH, MAIN_MIN_HEIGHT);
  gtk_window_maximize(window);
  paint_background(window_);
  GtkWidget* view = shell.new_view(shell.address());
  view_ = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(load_failed), this);
  gtk_container_add(GTK_CONTAINER(window_), view);
  g_signal_connect(window_, "destroy", G_CALLBACK(closed), this);
  gtk_widget_show_all(window_);
}

MainWindow::~MainWindow() {
  if (!window_) return;
  // Disconnecting comes first so that destroying the window here does not reach closed, which
  // would run on_closed_ from inside the destructor.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(window_);
}

void MainWindow::close() {
  // This only asks for the close; the destroy signal follows from the main loop, so window_ is
  // still set on return.
  if (window_) gtk_window_close(GTK_WINDOW(window_));
}

void MainWindow::closed(GtkWidget*, gpointer self) {
  auto* owner = static_cast<MainWindow*>(self);
  // Cleared before the callback runs, so the owner sees window() as null and the destructor has
  // nothing left to destroy.
  owner->window_ = nullptr;
  owner->view_ = nullptr;
  market::launcher::run_reporting(owner->on_closed_);
}

void MainWindow::load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* owner = static_cast<MainWindow*>(self);
  if (event == WEBKIT_LOAD_STARTED) owner->failed_ = false;
  // WebKit also reports a failed load as finished, so failed_ must be checked too; loaded_ limits
  // the log line to the first success.
  if (event != WEBKIT_LOAD_FINISHED || owner->failed_ || owner->loaded_) return;
  owner->loaded_ = true;
  market::launcher::run_reporting([&] {
    const char* uri = webkit_web_view_get_uri(view);
    market::logger("market.kasa")->info("arayüz yüklendi: {}", uri ? uri : "");
  });
}

gboolean MainWindow::load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self) {
  static_cast<MainWindow*>(self)->failed_ = true;
  market::launcher::run_reporting([&] {
    market::logger("market.kasa")
        ->warn("arayüz yüklenemedi: {}: {}", uri ? uri : "", error ? error->message : "");
  });
  // FALSE lets WebKit go on to show its own error page.
  return FALSE;
}

}  // namespace kasa
