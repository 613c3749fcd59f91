/*
 * Checks and shifts calendar dates as text and splits a credit into monthly instalments with them.
 * A date is parsed by read into numbers, moved by counting months from zero, and formatted again
 * by write. The plan relies on add_months for its due dates and on integer division for its
 * amounts, with the remainder put on the last one.
 */
#include "market/services/money/payments/payment_schedule.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace market::services {
namespace {

struct Ymd {
  std::int64_t year, month, day;
};

// An empty text passes; read has already fixed the length of each piece.
bool digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::int64_t number(std::string_view text) {
  std::int64_t n = 0;
  for (char c : text) n = n * 10 + (c - '0');
  return n;
}

bool leap(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12; read checks it before calling this.
std::int64_t days_in(std::int64_t year, std::int64_t month) {
  static constexpr std::int64_t DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : DAYS[month - 1];
}

std::optional<Ymd> read(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
  const Ymd out{number(y), number(m), number(d)};
  if (out.year < 1 || out.month < 1 || out.month > 12) return std::nullopt;
  if (out.day < 1 || out.day > days_in(out.year, out.month)) return std::nullopt;
  return out;
}

std::string two(std::int64_t n) {
  return std::string(1, char('0' + n / 10)) + char('0' + n % 10);
}

std::string write(const Ymd& date) {
  std::string year = std::to_string(date.year);
  // Pads 987 to "0987". A year above 9999 would make the unsigned difference wrap, so add_months
  // checks the range before calling.
  year.insert(0, 4 - year.size(), '0');
  return year + "-" + two(date.month) + "-" + two(date.day);
}

// C++ division cuts towards zero, while a step back over New Year needs rounding down: -1 over 12
// must give -1, not 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

bool is_iso_date(std::string_view text) {
  return read(text).has_value();
}

std::string add_months(std::string_view date, std::int64_t n) {
  const std::optional<Ymd> d = read(date);
  if (!d) throw std::invalid_argument("not a date: " + std::string(date));
  // Bounded first, so the month index below cannot overflow.
  if (n > 120000 || n < -120000) throw std::invalid_argument("month step out of range");
  // January 2026 minus one month gives index -1, hence year 2026 - 1 = 2025 and month -1 + 12 + 1
  // = 12.
  const std::int64_t m = (d->month - 1) + n;
  Ymd out{d->year + floor_div(m, 12), m - floor_div(m, 12) * 12 + 1, 0};
  if (out.year < 1 || out.year > 9999) throw std::invalid_argument("date out of range");
  out.day = std::min(d->day, days_in(out.year, out.month));
  return write(out);
}

std::vector<Instalment> instalment_plan(std::int64_t credit, std::int64_t count,
                                        std::string_view first_due) {
  if (credit < 0 || count > MAX_INSTALMENTS || !is_iso_date(first_due)) {
    throw std::invalid_argument("instalment plan out of range");
  }
  if (count <= 1) return {{1, std::string(first_due), credit}};
  const std::int64_t part = credit / count;
  std::vector<Instalment> plan;
  plan.reserve(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k) {
    // 1000 over three instalments gives 333, 333 and 334.
    const std::int64_t amount = k == count - 1 ? credit - part * (count - 1) : part;
    // Each date is counted from the first and not from its predecessor, so a plan from 31 January
    // goes to 28 February and back to 31 March.
    plan.push_back({k + 1, add_months(first_due, k), amount});
  }
  return plan;
}

}  // namespace market::services
