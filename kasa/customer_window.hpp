#pragma once

#include <gtk/gtk.h>

#include "kasa/web_shell.hpp"

namespace kasa {

inline constexpr const char* CUSTOMER_TITLE = "Müşteri Ekranı";
inline constexpr const char* CUSTOMER_PAGE = "static/musteri.html";
inline constexpr int CUSTOMER_WIDTH = 900;
inline constexpr int CUSTOMER_HEIGHT = 600;

// Where the customer window opens, given how many screens the computer has.
struct CustomerPlacement {
  bool full_screen = false;
  // The screen of a full-screen window (the second one); unused otherwise.
  int monitor = 0;
  // The size of a window that is not full screen.
  int width = CUSTOMER_WIDTH;
  int height = CUSTOMER_HEIGHT;
};

// Full screen on the second screen (index 1) with two or more screens, else a 900 × 600
// window. Pure.
CustomerPlacement customer_placement(int monitor_count);

// The second window, titled "Müşteri Ekranı", showing the server address followed by
// "static/musteri.html". At most one is open at a time; it is also closed by the user's window
// controls. GTK thread only; `shell` must outlive the object.
class CustomerWindow {
 public:
  explicit CustomerWindow(WebShell& shell) : shell_(shell) {}
  ~CustomerWindow() { close(); }
  CustomerWindow(const CustomerWindow&) = delete;
  CustomerWindow& operator=(const CustomerWindow&) = delete;

  // Closes an open window and answers false, otherwise opens it (placed by the number of
  // screens of the default display) and answers true.
  bool toggle();
  bool is_open() const { return window_ != nullptr; }
  // Closes the window when it is open.
  void close();
  // The open window, or null.
  GtkWindow* window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }

 private:
  void open();
  static void forget(GtkWidget* window, gpointer self);

  WebShell& shell_;
  GtkWidget* window_ = nullptr;
};

}  // namespace kasa
