/*
 * Checks the date texts of cash requests and returns an accepted one unchanged, or the current
 * time or day when the text is absent or empty. Both public functions report a bad text through
 * refuse, each with its own example.
 */
#include "market/services/money/cash/cash_dates.hpp"

#include <string_view>

#include "market/core/errors.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/local_time.hpp"
#include "market/services/money/payments/payment_schedule.hpp"

namespace market::services {
namespace {

constexpr std::size_t DAY_LENGTH = 10;  // YYYY-MM-DD

// Two digits at `at` of `text` read as a number no greater than `max`.
bool two_digits_upto(std::string_view text, std::size_t at, int max) {
  // Reads two characters without a bounds check, so the caller must have checked the length.
  const char high = text[at];
  const char low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return false;
  return (high - '0') * 10 + (low - '0') <= max;
}

// HH:MM:SS of a day.
bool is_time_of_day(std::string_view text) {
  // The size test must stay first: && stops there before a shorter text is indexed.
  return text.size() == 8 && text[2] == ':' && text[5] == ':' && two_digits_upto(text, 0, 23) &&
         two_digits_upto(text, 3, 59) && two_digits_upto(text, 6, 59);
}

// The time part must be exactly 8 characters, so a fraction or zone suffix is refused. The length
// test keeps text[DAY_LENGTH] in range.
bool is_date_time(std::string_view text) {
  return text.size() > DAY_LENGTH && text[DAY_LENGTH] == 'T' &&
         is_iso_date(text.substr(0, DAY_LENGTH)) && is_time_of_day(text.substr(DAY_LENGTH + 1));
}

[[noreturn]] void refuse(const std::string& text, std::string_view example) {
  throw core::BizError("Tarih geçersiz: " + core::first_chars(text, 40) +
                       " (örnek: " + std::string(example) + ")");
}

}  // namespace

std::string movement_date(const std::optional<std::string>& text) {
  if (!text || text->empty()) return core::now_local();
  if (!is_iso_date(*text) && !is_date_time(*text))
    refuse(*text, "2026-11-08 veya 2026-11-08T10:00:00");
  return *text;
}

std::string business_day(const std::optional<std::string>& text) {
  if (!text || text->empty()) return core::today();
  if (!is_iso_date(*text)) refuse(*text, "2026-11-08");
  return *text;
}

}  // namespace market::services
