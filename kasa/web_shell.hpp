#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace kasa {

struct ShellOptions {
  // The server address, "http://127.0.0.1:<port>/".
  std::string address;
  // Where the pages' cookies and local storage are kept (not in private mode); created when
  // missing.
  std::filesystem::path storage_dir;
  // Where downloads are saved; created when missing.
  std::filesystem::path downloads_dir;
};

// The window colour behind every page until it paints.
inline constexpr const char* BACKGROUND = "#070b17";

// The web-view side shared by the program's windows: one web context with persistent website
// data, downloads allowed (what the view cannot show is saved to the downloads folder under a
// free name), and links to other sites (a link clicked, or a new window asked for) sent to the
// system browser instead of the view. Pages are drawn without GPU compositing and without memory
// caches. GTK thread only; outlives the views it made.
class WebShell {
 public:
  explicit WebShell(ShellOptions options);
  ~WebShell();
  WebShell(const WebShell&) = delete;
  WebShell& operator=(const WebShell&) = delete;

  const std::string& address() const { return options_.address; }
  const ShellOptions& options() const { return options_; }
  WebKitWebContext* context() const { return context_; }

  // A new web view (a floating reference, for a container to take) with the program's
  // background, loading `uri`.
  GtkWidget* new_view(const std::string& uri);

 private:
  ShellOptions options_;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
};

// Gives `window` the program's background colour. GTK thread only.
void paint_background(GtkWidget* window);

}  // namespace kasa
