/*
 * Turns UTC milliseconds into Istanbul wall-clock text that carries no offset. The current date is
 * cut from the same text as the current time, so the day changes at Istanbul midnight, not at UTC
 * midnight.
 */
#include "market/core/local_time.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <chrono>

#include "market/core/wall_clock.hpp"

namespace market::core {
namespace {

const date::time_zone* istanbul() {
  static const date::time_zone* zone = date::locate_zone("Europe/Istanbul");
  return zone;
}

}  // namespace

std::string local_time_of(std::int64_t utc_ms) {
  // Floors instead of truncating, so -1 ms falls in second -1 and not in second 0; whole seconds
  // also keep %S free of a fraction.
  const date::sys_seconds instant{std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::floor<std::chrono::seconds>(std::chrono::milliseconds(utc_ms)))};
  const auto local = date::make_zoned(istanbul(), instant).get_local_time();
  return date::format("%Y-%m-%dT%H:%M:%S", local);
}

std::string now_local() {
  return local_time_of(wall_ms());
}

std::string today() {
  return now_local().substr(0, 10);
}

}  // namespace market::core
