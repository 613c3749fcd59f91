#include "market/services/sync/cloud_address.hpp"

#include <algorithm>

#include "market/config.hpp"

namespace market::services {
namespace {

#ifdef MARKET_PACKAGED_BUILD
constexpr bool PACKAGED = true;
#else
constexpr bool PACKAGED = false;
#endif

bool label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "label." repeated any number of times, then the operator's domain.
bool operator_cloud(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (!address.starts_with(scheme)) return false;
  std::string_view host = address.substr(scheme.size());
  while (host != OPERATOR_DOMAIN) {
    const std::size_t dot = host.find('.');
    if (dot == 0 || dot == std::string_view::npos) return false;
    if (!std::all_of(host.begin(), host.begin() + static_cast<std::ptrdiff_t>(dot), label_char)) {
      return false;
    }
    host.remove_prefix(dot + 1);
  }
  return true;
}

bool loopback(std::string_view address) {
  constexpr std::string_view scheme = "http://";
  if (!address.starts_with(scheme)) return false;
  std::string_view host = address.substr(scheme.size());
  for (const std::string_view name :
       {std::string_view("127.0.0.1"), std::string_view("localhost")}) {
    if (!host.starts_with(name)) continue;
    const std::string_view rest = host.substr(name.size());
    if (rest.empty() || (rest.front() == ':' && digits(rest.substr(1)))) return true;
  }
  return false;
}

}  // namespace

std::string trim_cloud_address(std::string_view address) {
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  return std::string(address);
}

bool izinli_bulut(std::string_view address) {
  const std::string trimmed = trim_cloud_address(address);
  if (!trimmed.empty() && trimmed == trim_cloud_address(settings().cloud_url)) return true;
  return operator_cloud(trimmed) || (!PACKAGED && loopback(trimmed));
}

}  // namespace market::services
