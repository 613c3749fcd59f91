/*
 * Gives the window tests an X server of their own, with GTK connected to it. The first
 * window_system_ready() call spawns Xvfb, learns its display number through a pipe, exports it in
 * DISPLAY and then initialises GTK, in that order because GTK reads DISPLAY when it connects.
 * close_window_titled() talks to X over GDK's connection, and end_web_network_process() finds a
 * child through /proc.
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
#include <gdk/gdkx.h>

#include "kasa/shell.hpp"

extern char** environ;

namespace market::test {
namespace {

// Reads the display number Xvfb writes once it accepts clients.
std::string read_display_number(int fd) {
  // End of file also ends the loop, so a server that dies early yields an empty string.
  std::string number;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') number += c;
  return number;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string args[] = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                        "1920x1080x24", "-nolisten",  "tcp", "-noreset"};
  // One slot more than the nine words, so the zeroed last entry is the null that ends argv.
  char* argv[std::size(args) + 1] = {};
  for (std::size_t i = 0; i < std::size(args); ++i) argv[i] = args[i].data();
  const int error = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  if (error != 0) {
    ::close(ready[0]);
    throw std::runtime_error("Xvfb cannot be started (package xvfb)");
  }
  // The parent's write end is closed by now; otherwise this read would block for good if Xvfb died
  // before writing.
  const std::string number = read_display_number(ready[0]);
  ::close(ready[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  ::kill(pid_, SIGTERM);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool window_system_ready() {
  // Declared before `ready`, whose initialiser needs its name; the server is ended by the
  // destructor when the process exits.
  static VirtualDisplay display;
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
  XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                     XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                     &text);
  // A window without the property leaves `text` null and counts as untitled.
  std::string title = text ? reinterpret_cast<const char*>(text) : "";
  if (text) XFree(text);
  return title;
}

}  // namespace

bool close_window_titled(const std::string& title) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // No window manager runs on this server to wrap windows in frames, so top-level windows are
  // direct children of the root.
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (window_title(display, children[i]) != title) continue;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = children[i];
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, children[i], False, NoEventMask, &event);
    found = true;
  }
  if (children) XFree(children);
  // XSendEvent just fills the output buffer; the flush sends it without waiting for the loop.
  XFlush(display);
  return found;
}

void end_web_network_process() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries that are no process, such as /proc/uptime, have no stat file to read.
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    if (!(rest >> state >> parent) || parent != ::getpid()) continue;
    std::error_code ec;
    // The name in stat is cut to 15 characters, so the full one comes from the exe link. For "412
    // (WebKitNetworkPr) S 400 1" the parent is 400, and stoi stops after 412.
    const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
    if (!ec && exe.filename() == "WebKitNetworkProcess") ::kill(std::stoi(line), SIGKILL);
  }
}

}  // namespace market::test
