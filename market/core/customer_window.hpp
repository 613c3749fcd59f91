#pragma once

#include <functional>

namespace market::core {

// The desktop launcher's two operations on the customer's window (the second screen). The
// endpoints of the customer display call them from request threads; without the desktop window
// (the cloud, the windowless server, a browser fallback) both functions stay empty.
struct CustomerWindowHooks {
  // Closes the window when it is open and answers false; otherwise opens it and answers true.
  // Throws std::exception when the window cannot be opened or closed.
  std::function<bool()> toggle;
  // Whether the window is open. Throws std::exception when that cannot be asked any more.
  std::function<bool()> is_open;
};

// Installs the hooks, replacing earlier ones. The launcher calls it once before its main window
// opens; both functions must be safe to call from any thread. Thread-safe.
void set_customer_window_hooks(std::function<bool()> toggle, std::function<bool()> is_open);

// A copy of the installed hooks; empty functions when none are installed. Thread-safe.
CustomerWindowHooks customer_window_hooks();

}  // namespace market::core
