/*
 * Decides whether an address leaves the server's site, and picks an unused file name for a
 * download. Addresses are reduced to scheme, host and port and compared as a whole.
 */
#include "kasa/links.hpp"

#include <glib.h>

#include <memory>
#include <optional>
#include <tuple>

namespace kasa {
namespace {

using Origin = std::tuple<std::string, std::string, int>;

std::optional<Origin> web_origin(std::string_view text) {
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
      g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_NONE, nullptr), &g_uri_unref);
  if (!uri || !g_uri_get_host(uri.get())) return std::nullopt;
  std::string scheme = g_uri_get_scheme(uri.get());
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::unique_ptr<char, decltype(&g_free)> host(g_ascii_strdown(g_uri_get_host(uri.get()), -1),
                                                &g_free);
  int port = g_uri_get_port(uri.get());
  // GLib reports a missing port as -1; filling in 80 or 443 makes an address with its default port
  // written out equal to the same one without it.
  if (port < 0) port = scheme == "http" ? 80 : 443;
  return Origin{std::move(scheme), host.get(), port};
}

}  // namespace

bool is_other_site(std::string_view uri, std::string_view server_address) {
  const auto target = web_origin(uri);
  // An unreadable server address compares unequal to every web target, so all of them then count
  // as other sites.
  return target && target != web_origin(server_address);
}

std::filesystem::path free_download_path(const std::filesystem::path& folder,
                                         std::string_view suggested) {
  std::filesystem::path name = std::filesystem::path(std::string(suggested)).filename();
  if (name.empty() || name == "." || name == "..") name = "indirilen";
  std::filesystem::path candidate = folder / name;
  for (int n = 1; std::filesystem::exists(candidate); ++n) {
    // Built from the original name each time, so numbers do not pile up: "fis.pdf" gives "fis
    // (1).pdf", then "fis (2).pdf".
    candidate = folder /
                (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
  }
  return candidate;
}

}  // namespace kasa
