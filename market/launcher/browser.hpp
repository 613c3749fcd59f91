#pragma once

#include <sys/types.h>

#include <string>

namespace market::launcher {

// Starts the desktop's default-browser opener (`xdg-open`, found on PATH) for `url` and returns
// its process id; the caller reaps it. The child gets none of this process's files beyond
// standard input, output and error, so a browser it starts never holds the server's port.
// Throws std::system_error when the program cannot be started.
pid_t start_browser(const std::string& url);

// The launcher's last step where no window can be shown: opens `address` in the default browser
// (a failure is logged as a warning on "market.kasa"), then keeps the process alive for the
// server thread, sleeping in one-hour steps. Never returns.
[[noreturn]] void serve_in_browser(const std::string& address);

}  // namespace market::launcher
