#pragma once

#include <sys/types.h>

#include <string>

namespace market::test {

// A private X server (Xvfb, 1920 × 1080, one screen) on a display number it picks itself,
// running while the object lives; it also ends by itself when its last client leaves, so a test
// process that dies leaves none behind.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":<number>", for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The window tests' display: on first use starts a VirtualDisplay, points DISPLAY at it and
// initialises GTK on the calling thread (which must be the test's main thread); answers whether
// GTK could open it. The server ends with the test process.
bool window_system_ready();

// Asks the top-level window titled `title` on the test display to close, as its close button
// does (the window manager's WM_DELETE_WINDOW message); false when no such window is there.
// Call on the test's main thread after window_system_ready().
bool close_window_titled(const std::string& title);

// Ends the web view's network process, a child of this process that keeps idle connections to
// the server open for the server's whole keep-alive time; the end of the process would end it
// too. The next web view starts a new one.
void end_web_network_process();

}  // namespace market::test
