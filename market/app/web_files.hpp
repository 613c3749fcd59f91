#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "market/http/reply.hpp"

namespace market::app {

// Finds the web interface: `configured` when not empty; otherwise a `web` folder beside the
// executable, then `../share/tavilor-vododa/web` from it, then the source tree's copy.
// Throws std::runtime_error when none holds an `index.html`.
std::filesystem::path locate_web_dir(const std::filesystem::path& configured);

// The static web folder, served as it is. Built once; `serve` is safe from any thread (the
// files themselves are read on each request).
class WebFiles {
 public:
  // Reads `index.html` once and rewrites its asset paths onto the versioned prefix.
  // Throws std::runtime_error when the folder or `index.html` is missing.
  explicit WebFiles(std::filesystem::path web_dir);

  const std::filesystem::path& dir() const { return dir_; }

  // The file at `relative` (a path below the folder, as sent after the mount prefix), or
  // std::nullopt when there is none. Paths that climb out of the folder, hidden names and
  // folders are never served.
  std::optional<http::Reply> serve(const std::string& relative) const;

  // The rewritten start page, as text/html with Cache-Control "no-store".
  http::Reply start_page() const;

 private:
  std::filesystem::path dir_;
  std::string start_page_;
};

}  // namespace market::app
