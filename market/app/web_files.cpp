#include "market/app/web_files.hpp"

#include <map>
#include <stdexcept>

#include "market/core/atomic_file.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/version.hpp"

namespace market::app {
namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Stepping over the inserted text keeps the search from matching inside it, which would never
    // end if `to` contained `from`. `from` must not be empty, as an empty string is found at every
    // position.
    at += to.size();
  }
  return text;
}

std::string content_type_of(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
  };
  // Only the last suffix counts, in any case: "LOGO.PNG" is image/png, while "a.tar.gz" looks up
  // ".gz" and falls back to plain bytes.
  auto it = types.find(core::ascii_lower(file.extension().string()));
  return it == types.end() ? "application/octet-stream" : it->second;
}

// A relative path is safe when every segment is a plain name: no "..", no ".", no hidden name,
// no empty segment and no back-slash.
bool is_safe_relative(const std::string& relative) {
  if (relative.empty() || relative.find('\\') != std::string::npos ||
      relative.find('\0') != std::string::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string_view segment(relative.data() + start, slash - start);
    // A leading slash gives an empty first segment, so "/etc/x" is refused here; joined to dir_ as
    // an absolute path, it would replace the folder altogether. "css/" fails on its empty last
    // segment.
    if (segment.empty() || segment.front() == '.') return false;
    start = slash + 1;
  }
  return true;
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the empty path makes locate_web_dir leave out the folders placed
  // relative to the executable.
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::filesystem::path locate_web_dir(const std::filesystem::path& configured) {
  std::vector<std::filesystem::path> candidates;
  if (!configured.empty()) {
    // A configured folder is the sole candidate, so a wrong setting ends in the exception below
    // and not in another copy of the interface.
    candidates = {configured};
  } else {
    const auto exe_dir = executable_dir();
    if (!exe_dir.empty()) {
      candidates.push_back(exe_dir / "web");
      candidates.push_back(exe_dir / ".." / "share" / "tavilor-vododa" / "web");
    }
    candidates.push_back(MARKET_SOURCE_WEB_DIR);
  }
  for (const auto& dir : candidates) {
    if (std::filesystem::is_regular_file(dir / "index.html")) return dir;
  }
  // Both branches above add at least one candidate, so front() is valid. The message names just
  // the first folder tried.
  throw std::runtime_error("web arayüzü klasörü bulunamadı: " + candidates.front().string());
}

WebFiles::WebFiles(std::filesystem::path web_dir) : dir_(std::move(web_dir)) {
  const auto index = dir_ / "index.html";
  if (!std::filesystem::is_regular_file(index)) {
    throw std::runtime_error("index.html bulunamadı: " + index.string());
  }
  const std::string version(core::VERSION);
  // With version "1.2" a link to "/static/css/a.css" becomes "/s/1.2/css/a.css", so a new version
  // changes the address and a browser does not reuse the file it cached for the old one.
  start_page_ = replace_all(core::read_file(index), "/static/css/", "/s/" + version + "/css/");
  start_page_ = replace_all(start_page_, "/static/js/", "/s/" + version + "/js/");
}

std::optional<http::Reply> WebFiles::serve(const std::string& relative) const {
  if (!is_safe_relative(relative)) return std::nullopt;
  const auto file = dir_ / relative;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  try {
    return http::Reply::text(core::read_file(file), content_type_of(file));
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

http::Reply WebFiles::start_page() const {
  http::Reply page = http::Reply::text(start_page_, "text/html; charset=utf-8");
  page.set_header("Cache-Control", "no-store");
  return page;
}

}  // namespace market::app
