#include "market/app/server/reply_encoding.hpp"

#include <string>

namespace market::app {

void accept_fast_encoding_only(const httplib::Request& request) {
  // The framework passes its request on as const, but its encoding choice reads the headers.
  auto& headers = const_cast<httplib::Headers&>(request.headers);
  bool gzip = false;
  const auto [first, last] = headers.equal_range("Accept-Encoding");
  for (auto it = first; it != last; ++it)
    gzip = gzip || it->second.find("gzip") != std::string::npos;
  headers.erase("Accept-Encoding");
  if (gzip) headers.emplace("Accept-Encoding", "gzip");
}

}  // namespace market::app
