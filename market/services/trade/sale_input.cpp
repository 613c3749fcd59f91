/*
 * Turns the loosely typed JSON numbers of a sale into integers and doubles, and quantities back
 * into text for messages. The three readers share one wrapper that runs a core conversion and
 * turns its two exception types into a refusal naming the value.
 */
#include "market/services/trade/sale_input.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/json_numbers.hpp"

namespace market::services {
namespace {

[[noreturn]] void refuse_unreadable(std::string_view what) {
  throw core::BizError(std::string(what) + " geçerli bir sayı değil");
}

// The readers of core throw std::invalid_argument for what is no number and
// std::overflow_error beyond 64 bits; both are the sender's mistake.
template <class Read>
auto refusing_unreadable(std::string_view what, Read read) {
  // Both handlers fall through to the refusal below, which never returns; other exception types
  // pass on unchanged.
  try {
    return read();
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }
  refuse_unreadable(what);
}

}  // namespace

std::optional<std::int64_t> integer_or_none(const nlohmann::json& value, std::string_view what) {
  if (value.is_null()) return std::nullopt;
  // Blank text counts as not given, which differs from 0: `charged_price` falls back to the list
  // price only for the former.
  if (value.is_string() && core::trim(value.get_ref<const std::string&>()).empty()) {
    return std::nullopt;
  }
  return refusing_unreadable(what, [&] { return core::integer_part(value); });
}

std::int64_t quantity_of(const nlohmann::json& value, std::string_view what) {
  return refusing_unreadable(what, [&] { return core::to_qty(value); });
}

double percentage_of(const nlohmann::json& value, std::string_view what) {
  const double rate = refusing_unreadable(what, [&] { return core::number_of(value); });
  // A NaN would slip through later range tests, since `<` and `>` are false for it.
  if (!std::isfinite(rate)) refuse_unreadable(what);
  return rate;
}

std::string units_text(std::int64_t qty_milli) {
  char buffer[32];
  // Six significant digits round longer amounts: 1234567 gives "1234.57".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, core::qty_float(qty_milli),
                                    std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace market::services
