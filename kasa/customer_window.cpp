/*
 * Opens and closes the second window, with window_ as the one record of whether it is open.
 * Opening builds a new GTK window, places it by the monitor count and ties its destroy signal to
 * forget, which clears window_. Closing through toggle, the destructor or the user's window
 * controls therefore ends in the same state.
 */
#include "kasa/customer_window.hpp"

namespace kasa {

CustomerPlacement customer_placement(int monitor_count) {
  CustomerPlacement placement;
  if (monitor_count >= 2) {
    placement.full_screen = true;
    placement.monitor = 1;
  }
  return placement;
}

bool CustomerWindow::toggle() {
  if (is_open()) {
    close();
    return false;
  }
  open();
  return true;
}

void CustomerWindow::close() {
  // Destroying the widget emits its destroy signal, so forget has already cleared window_ when
  // this returns and a second close does nothing.
  if (window_) gtk_widget_destroy(window_);
}

void CustomerWindow::open() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), CUSTOMER_TITLE);
  paint_background(window);
  GdkDisplay* display = gtk_widget_get_display(window);
  const CustomerPlacement placement = customer_placement(gdk_display_get_n_monitors(display));
  if (placement.full_screen) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, placement.monitor), &area);
    // Without a window manager nothing makes a window full screen: it covers the screen itself.
    gtk_window_move(GTK_WINDOW(window), area.x, area.y);
    gtk_window_set_default_size(GTK_WINDOW(window), area.width, area.height);
    gtk_window_fullscreen_on_monitor(GTK_WINDOW(window), gtk_widget_get_screen(window),
                                     placement.monitor);
  } else {
    gtk_window_set_default_size(GTK_WINDOW(window), placement.width, placement.height);
  }
  gtk_container_add(GTK_CONTAINER(window), shell_.new_view(shell_.address() + CUSTOMER_PAGE));
  g_signal_connect(window, "destroy", G_CALLBACK(forget), this);
  window_ = window;
  gtk_widget_show_all(window);
}

void CustomerWindow::forget(GtkWidget* window, gpointer self) {
  auto* owner = static_cast<CustomerWindow*>(self);
  // The comparison keeps a signal from any other window from clearing the pointer to the current
  // one.
  if (owner->window_ == window) owner->window_ = nullptr;
}

}  // namespace kasa
