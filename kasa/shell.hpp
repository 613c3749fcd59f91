#pragma once

#include <memory>
#include <optional>

#include "kasa/customer_window.hpp"
#include "kasa/main_window.hpp"
#include "kasa/ui_thread.hpp"
#include "kasa/web_shell.hpp"

namespace kasa {

// Initialises GTK on the calling thread, which becomes the GTK thread, and answers whether a
// window can be shown there (false without a display). Call once, on the main thread.
bool init_window_system();

// The desktop window shell of the shop computer: the main window on the server address and
// the customer window, whose two hooks (market/core/customer_window.hpp) it installs for the
// server's request threads before the main window opens. When installing them fails, that is
// logged with its trace as "müşteri ekranı kancası" and the shell goes on without them.
// Closing the main window closes the customer window and ends `run`. GTK thread only, after
// init_window_system() answered true; the hooks stay callable from any thread for the life of
// the process and are refused once the loop has ended.
class Shell {
 public:
  explicit Shell(ShellOptions options);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Runs the event loop until the main window is closed; returns at once when it is closed
  // already.
  void run();

  // For driving the shell from other threads (tests do, as request threads would).
  const std::shared_ptr<UiThread>& ui() const { return ui_; }
  MainWindow& main_window() { return *main_; }
  CustomerWindow& customer_window() { return customer_; }

 private:
  void install_hooks();
  void main_window_closed();

  std::shared_ptr<UiThread> ui_;
  WebShell web_;
  CustomerWindow customer_;
  std::optional<MainWindow> main_;
  bool running_ = false;
};

}  // namespace kasa
