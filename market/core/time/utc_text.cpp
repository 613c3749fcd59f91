/*
 * Formats UTC instants as fixed-width ISO text with milliseconds, splitting each into a calendar
 * day and a time of day.
 */
#include "market/core/time/utc_text.hpp"

#include <date/date.h>

#include <chrono>

#include "market/core/time/date_time_text.hpp"
#include "market/core/time/wall_clock.hpp"

namespace market::core {

std::string iso_utc(std::int64_t ms) {
  using namespace std::chrono;
  const sys_time<milliseconds> instant{milliseconds{ms}};
  // Flooring keeps the time of day non-negative before 1970: -1 ms falls on 1969-12-31, at
  // 23:59:59.999.
  const auto day = date::floor<date::days>(instant);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<milliseconds> time{instant - day};
  std::string text =
      date_time_text(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()), time.hours().count(), time.minutes().count(),
                     time.seconds().count());
  append_fraction(text, time.subseconds().count(), 3);
  text += 'Z';
  return text;
}

std::string now_iso() {
  return iso_utc(wall_ms());
}

}  // namespace market::core
