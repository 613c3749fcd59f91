/*
 * Builds the scale settings by starting from the defaults and overwriting the members for which
 * the JSON holds a usable value. Texts are taken as they are, even when empty; numbers pass
 * through int_of, which folds unreadable and out-of-range values into 0, and read_int then leaves
 * the default alone.
 */
#include "market/core/codes/scale_settings.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "market/core/text/ascii.hpp"

namespace market::core::scale {
namespace {

using nlohmann::json;

void read_text(const json& object, const char* key, std::string& target) {
  const auto it = object.find(key);
  if (it != object.end() && it->is_string()) target = it->get<std::string>();
}

// 0 stands for "not set", as an empty value does.
int int_of(const json& value) {
  constexpr double LIMIT = std::numeric_limits<int>::max();
  // Tested first because is_number_integer is also true for unsigned values, and one beyond the
  // signed 64-bit range would be misread there.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    return n > static_cast<std::uint64_t>(LIMIT) ? 0 : static_cast<int>(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    return n > LIMIT || n < -LIMIT ? 0 : static_cast<int>(n);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The range is checked before the cast, as converting an out-of-range double to int is
    // undefined.
    return std::isfinite(d) && std::abs(d) <= LIMIT ? static_cast<int>(d) : 0;
  }
  if (value.is_string()) {
    const std::string text = trim(value.get<std::string>());
    int n = 0;
    const char* begin = text.data();
    // from_chars accepts a minus sign but not a plus, so a leading plus is skipped by hand.
    if (!text.empty() && text.front() == '+') ++begin;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, n);
    return error == std::errc() && stop == end ? n : 0;
  }
  return 0;
}

void read_int(const json& object, const char* key, int& target) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (const int n = int_of(*it); n != 0) target = n;
}

}  // namespace

Settings settings_from(const json& terazi) {
  Settings settings;
  if (!terazi.is_object()) return settings;
  read_text(terazi, "prefixes", settings.prefixes);
  read_text(terazi, "mode", settings.mode);
  read_text(terazi, "port", settings.port);
  read_text(terazi, "request", settings.request);
  read_int(terazi, "plu_len", settings.plu_len);
  read_int(terazi, "baud", settings.baud);
  // A negative length gets past read_int, which filters out 0 alone.
  if (settings.plu_len <= 0) settings.plu_len = Settings{}.plu_len;
  return settings;
}

}  // namespace market::core::scale
