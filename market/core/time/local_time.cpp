/*
 * Converts UTC milliseconds to Istanbul wall-clock text; the current time and date both derive
 * from that one conversion.
 */
#include "market/core/time/local_time.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <chrono>

#include "market/core/time/date_time_text.hpp"
#include "market/core/time/wall_clock.hpp"

namespace market::core {
namespace {

const date::time_zone* istanbul() {
  // The zone is looked up once, on the first call, and the pointer is reused afterwards.
  static const date::time_zone* zone = date::locate_zone("Europe/Istanbul");
  return zone;
}

}  // namespace

std::string local_time_of(std::int64_t utc_ms) {
  // `floor` rounds down before 1970 as well: -1 ms becomes second -1, where truncation would give
  // 0.
  const date::sys_seconds instant{std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::floor<std::chrono::seconds>(std::chrono::milliseconds(utc_ms)))};
  const auto local = istanbul()->to_local(instant);
  const auto day = date::floor<date::days>(local);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<std::chrono::seconds> time{local - day};
  return date_time_text(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                        static_cast<unsigned>(ymd.day()), time.hours().count(),
                        time.minutes().count(), time.seconds().count());
}

std::string now_local() {
  return local_time_of(wall_ms());
}

std::string today() {
  // The first 10 characters are the date part, "YYYY-MM-DD", already shifted to local time.
  return now_local().substr(0, 10);
}

}  // namespace market::core
