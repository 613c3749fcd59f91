#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "kasa/web_shell.hpp"

namespace kasa {

inline constexpr int MAIN_WIDTH = 1400;
inline constexpr int MAIN_HEIGHT = 880;
inline constexpr int MAIN_MIN_WIDTH = 1024;
inline constexpr int MAIN_MIN_HEIGHT = 680;

// The program's window, titled "Tavilor Vododa", on the server address: 1400 × 880, at least
// 1024 × 680, opened maximised, the program's background behind the page, text selectable.
// The first load that succeeds is logged as "arayüz yüklendi: <address>" on "market.kasa", a
// failed one as a warning "arayüz yüklenemedi: <address>: <error>". GTK thread only; `shell`
// must outlive the object.
class MainWindow {
 public:
  // Opens the window. `on_closed` runs once, on the GTK thread, when the window is gone
  // (closed by the user or by `close`).
  MainWindow(WebShell& shell, std::function<void()> on_closed);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The open window, or null once closed.
  GtkWindow* window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* view() const { return view_; }
  // Whether a page has finished loading without failure.
  bool page_loaded() const { return loaded_; }
  // Closes the window as its close button does.
  void close();

 private:
  static void closed(GtkWidget* window, gpointer self);
  static void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                              gpointer self);

  std::function<void()> on_closed_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool loaded_ = false;
  bool failed_ = false;
};

}  // namespace kasa
