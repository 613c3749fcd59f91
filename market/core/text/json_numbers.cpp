/*
 * Turns a JSON value into an integer or a double by switching on its stored type. Strings from
 * both readers go through one template that must consume the whole trimmed text, and every other
 * unsuitable type ends in the same exception.
 */
#include "market/core/text/json_numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "market/core/text/ascii.hpp"

namespace market::core {
namespace {

[[noreturn]] void not_a_number(const nlohmann::json& value) {
  throw std::invalid_argument("not a number: " + value.dump());
}

template <class T>
T read_text(const nlohmann::json& value) {
  const std::string text = trim(value.get_ref<const std::string&>());
  T out{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // Tested first because an out-of-range number is still well-formed text: "99999999999999999999"
  // read as an integer reports overflow, not "not a number".
  if (ec == std::errc::result_out_of_range) throw std::overflow_error("number out of range");
  // The end check refuses leftovers: "12,5" stops at the comma after reading 12.
  if (text.empty() || ec != std::errc() || ptr != end) not_a_number(value);
  return out;
}

}  // namespace

std::int64_t integer_part(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return 0;
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned:
      // Compared as unsigned, since converting a value above the int64 maximum first would make it
      // negative and hide the overflow.
      if (value.get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw std::overflow_error("number out of range");
      }
      return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_float: {
      const double cut = std::trunc(value.get<double>());
      // Comparisons with NaN are false, so it would slip past the range test below into an
      // undefined cast.
      if (std::isnan(cut)) not_a_number(value);
      // 2^63 is the first double above every int64.
      if (cut >= 9223372036854775808.0 || cut < -9223372036854775808.0) {
        throw std::overflow_error("number out of range");
      }
      return static_cast<std::int64_t>(cut);
    }
    case nlohmann::json::value_t::string:
      return read_text<std::int64_t>(value);
    default:
      not_a_number(value);
  }
}

double number_of(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return 0;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return value.get<double>();
    case nlohmann::json::value_t::string:
      return read_text<double>(value);
    default:
      not_a_number(value);
  }
}

}  // namespace market::core
