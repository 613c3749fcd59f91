/*
 * Ties the two windows, the GTK loop and the hooks for request threads together. The hooks go in
 * before the main window starts loading its page; closing that window ends the loop, after which
 * the UI thread refuses further calls.
 */
#include "kasa/shell.hpp"

#include "market/core/customer_window.hpp"
#include "market/core/failure.hpp"
#include "market/log.hpp"

namespace kasa {

bool init_window_system() {
  return gtk_init_check(nullptr, nullptr);
}

Shell::Shell(ShellOptions options)
    : ui_(std::make_shared<UiThread>()), web_(std::move(options)), customer_(web_) {
  install_hooks();
  main_.emplace(web_, [this] { main_window_closed(); });
}

Shell::~Shell() {
  ui_->close();
}

void Shell::run() {
  if (!main_->window()) return;
  running_ = true;
  gtk_main();
  running_ = false;
  ui_->close();
}

void Shell::install_hooks() {
  try {
    CustomerWindow* customer = &customer_;
    // The hooks share ownership of ui but hold customer as a plain pointer; a closed ui refuses
    // the call before that pointer is used.
    market::core::set_customer_window_hooks(
        [ui = ui_, customer] { return ui->call([customer] { return customer->toggle(); }); },
        [ui = ui_, customer] { return ui->call([customer] { return customer->is_open(); }); });
  } catch (...) {
    market::logger("market.kasa")
        ->error("müşteri ekranı kancası\n{}",
                market::core::failure_traceback(std::current_exception()));
  }
}

void Shell::main_window_closed() {
  customer_.close();
  // gtk_main_quit is valid only inside a running loop.
  if (running_) gtk_main_quit();
}

}  // namespace kasa
