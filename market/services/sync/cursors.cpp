#include "market/services/sync/cursors.hpp"

#include <charconv>
#include <string>

#include "market/db/kv.hpp"

namespace market::services {

std::int64_t read_cursor(db::Session& session, std::string_view key) {
  const std::string text = db::kv_get(session, key);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace market::services
