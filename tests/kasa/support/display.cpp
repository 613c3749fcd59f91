/*
 * Gives the window tests an X server of their own and the means to act on it and look at it.
 * VirtualDisplay runs Xvfb for as long as the object lives and supplies the display name that
 * split_into_monitors and XConnection open. window_system_ready sets up one shared display for the
 * test process itself, and close_window_titled works through that GDK connection. The remaining
 * code finds windows by title, reads pixels from the root window and kills WebKit's network
 * process.
 */
#include "tests/kasa/support/display.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>

#include "kasa/shell.hpp"

extern char** environ;

namespace market::test {
namespace {

// Reads the display number Xvfb writes once it accepts clients.
std::string read_display_number(int fd) {
  std::string number;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') number += c;
  // Empty when the pipe closes before a digit arrives, which the constructor takes as a failed
  // start.
  return number;
}

}  // namespace

// Returns only after Xvfb has written its display number, so clients can connect at once. The
// server picks a free number itself, which lets several tests run side by side. The write end of
// the pipe becomes descriptor 3 in the child, and everything from 4 up is closed there.
VirtualDisplay::VirtualDisplay(const std::vector<std::string>& screens) {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // With -noreset the server does not start afresh when its last client leaves, as happens when
  // split_into_monitors closes its connection before the program under test connects.
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"};
  for (std::size_t i = 0; i < screens.size(); ++i) {
    args.insert(args.end(), {"-screen", std::to_string(i), screens[i]});
  }
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must not change until the process is
  // spawned.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int error = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  if (error != 0) {
    ::close(ready[0]);
    throw std::runtime_error("Xvfb cannot be started (package xvfb)");
  }
  // The parent's write end is closed by now; with it open, this read would never see the end of
  // the pipe if Xvfb quit early.
  const std::string number = read_display_number(ready[0]);
  ::close(ready[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  ::kill(pid_, SIGTERM);
  int status = 0;
  // Waits for the process so that no zombie stays behind, and starts again when a signal
  // interrupts the wait.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool window_system_ready() {
  static VirtualDisplay display;
  // Runs once per process and keeps the result for later calls. DISPLAY has to be set before the
  // window system is initialised, because that is when it is read.
  static const bool ready = [] {
    ::setenv("DISPLAY", display.name().c_str(), 1);
    // No session bus in tests: the accessibility bridge would only wait for one.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    return kasa::init_window_system();
  }();
  return ready;
}

namespace {

std::string window_title(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* text = nullptr;
  // The length is counted in 32-bit units, so 1024 allows titles of up to 4096 bytes. A window
  // without the property leaves `text` null and gets an empty title.
  XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                     XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                     &text);
  // Xlib adds a zero byte after the property data, so it can be read as a C string.
  std::string title = text ? reinterpret_cast<const char*>(text) : "";
  if (text) XFree(text);
  return title;
}

// The first top-level window titled `title` (mapped ones only, when `mapped`), or 0.
Window top_level_titled(Display* display, const std::string& title, bool mapped) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Lists only the direct children of the root window; a window manager that wraps windows in
  // frames would hide the titled ones from this search.
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (window_title(display, children[i]) != title) continue;
    XWindowAttributes attributes{};
    if (mapped && (!XGetWindowAttributes(display, children[i], &attributes) ||
                   attributes.map_state != IsViewable)) {
      continue;
    }
    found = children[i];
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// Asks the window to close the way a window manager does, so the program's own close handling
// runs. True means that the request was sent, not that the window is gone. It uses GDK's default
// display, so the window system must be initialised first.
bool close_window_titled(const std::string& title) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const Window window = top_level_titled(display, title, /*mapped=*/false);
  if (!window) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Without the flush the event could stay in Xlib's buffer, as no reply is awaited here.
  XFlush(display);
  return true;
}

// Defines the monitors on the default X screen, the first one primary. Each takes its output from
// the X screen with the same index, so there must be at least as many X screens as areas.
void split_into_monitors(const std::string& name, const std::vector<ScreenArea>& areas) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) throw std::runtime_error("cannot open " + name);
  if (ScreenCount(display) < static_cast<int>(areas.size())) {
    XCloseDisplay(display);
    throw std::runtime_error("fewer X screens than monitors");
  }
  for (std::size_t i = 0; i < areas.size(); ++i) {
    XRRScreenResources* resources =
        XRRGetScreenResources(display, RootWindow(display, static_cast<int>(i)));
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 1);
    const std::string monitor_name = "EKRAN-" + std::to_string(i + 1);
    monitor->name = XInternAtom(display, monitor_name.c_str(), False);
    monitor->primary = i == 0;
    monitor->automatic = False;
    monitor->x = areas[i].x;
    monitor->y = areas[i].y;
    monitor->width = areas[i].width;
    monitor->height = areas[i].height;
    // The size in millimetres is a quarter of the pixels, about 102 dots per inch: 1024 pixels
    // become 256 mm.
    monitor->mwidth = areas[i].width / 4;
    monitor->mheight = areas[i].height / 4;
    monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(display, DefaultRootWindow(display), monitor);
    XFree(monitor);
    XRRFreeScreenResources(resources);
  }
  int count = 0;
  // Setting a monitor returns no result, so the list is read back and its length compared with
  // what was asked for.
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  XRRFreeMonitors(monitors);
  XCloseDisplay(display);
  if (count != static_cast<int>(areas.size())) throw std::runtime_error("monitors not taken");
}

XConnection::XConnection(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
  if (!display_) throw std::runtime_error("cannot open " + name);
}

// A constructor that throws never leads here, so display_ is not null.
XConnection::~XConnection() {
  XCloseDisplay(display_);
}

std::optional<ScreenArea> XConnection::window_titled(const std::string& title) const {
  const Window window = top_level_titled(display_, title, /*mapped=*/true);
  XWindowAttributes attributes{};
  if (!window || !XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent window; this turns the window's corner
  // into root coordinates, which the tests compare with the monitor areas.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return ScreenArea{x, y, attributes.width, attributes.height};
}

std::vector<unsigned char> XConnection::screenshot(const ScreenArea& area,
                                                   const std::string& name) const {
  // The area must lie inside the root window, or the X server answers with an error.
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("no screenshot");
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<std::size_t>(area.width) * area.height * 3);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // The fixed shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Pixel
      // 0x070b17 becomes the bytes 07, 0b, 17, row by row without padding.
      rgb.insert(rgb.end(), {static_cast<unsigned char>((pixel & image->red_mask) >> 16),
                             static_cast<unsigned char>((pixel & image->green_mask) >> 8),
                             static_cast<unsigned char>(pixel & image->blue_mask)});
    }
  }
  XDestroyImage(image);
  if (const char* folder = std::getenv("MARKET_TEST_SCREENSHOTS")) {
    // The pixbuf uses the bytes of `rgb` without copying them, so it has to be released before the
    // vector is returned.
    GdkPixbuf* pixels =
        gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, area.width, area.height,
                                 area.width * 3, nullptr, nullptr);
    gdk_pixbuf_save(pixels, (std::string(folder) + "/" + name + ".png").c_str(), "png", nullptr,
                    nullptr);
    g_object_unref(pixels);
  }
  return rgb;
}

// Looks through /proc for direct children of this process and kills those whose program file is
// WebKitNetworkProcess. The exe link is used because the name in stat is cut to 15 characters,
// here "WebKitNetworkPr".
void end_web_network_process() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries of /proc that are not processes, and processes that have just ended, give no line
    // and are skipped.
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    if (!(rest >> state >> parent) || parent != ::getpid()) continue;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
    // stoi stops at the first blank, so a line starting "4711 (" yields the process id 4711.
    if (!ec && exe.filename() == "WebKitNetworkProcess") ::kill(std::stoi(line), SIGKILL);
  }
}

}  // namespace market::test
