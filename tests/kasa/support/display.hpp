#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace market::test {

// A private X server (Xvfb, by default 1920 × 1080, one screen) on a display number it picks
// itself, running while the object lives; it also ends by itself when its last client leaves, so
// a test process that dies leaves none behind. `screens` gives the X screens' sizes
// ("1824x768x24", ...); programs draw on the first.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::vector<std::string>& screens = {"1920x1080x24"});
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

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

// Divides the first screen of `display` into the monitors `areas`, left to right, as a computer
// with that many screens side by side shows them to its programs (RandR 1.5 monitors). Each
// monitor needs an output of its own, so the display must have at least as many X screens as
// `areas` (monitor i borrows screen i's output). Programs that start afterwards see the
// monitors. Throws std::runtime_error when the display refuses.
void split_into_monitors(const std::string& display, const std::vector<ScreenArea>& areas);

// A connection of this test to the display `name`, closed when the object goes away.
class XConnection {
 public:
  explicit XConnection(const std::string& name);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  // The area on the root window of the mapped top-level window titled `title`, if there is one.
  std::optional<ScreenArea> window_titled(const std::string& title) const;
  // What `area` of the first screen shows, as 8-bit RGB rows; saved as PNG under `name` into the
  // folder that MARKET_TEST_SCREENSHOTS names, when it is set.
  std::vector<unsigned char> screenshot(const ScreenArea& area, const std::string& name) const;

 private:
  ::_XDisplay* display_ = nullptr;
};

// Ends the web view's network process, a child of this process that keeps idle connections to
// the server open for the server's whole keep-alive time; the end of the process would end it
// too. The next web view starts a new one.
void end_web_network_process();

}  // namespace market::test
