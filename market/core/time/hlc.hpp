#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The hybrid logical clock that stamps every synchronised row. A clock value reads
// "<ms>-<cnt>-<node>": milliseconds since the Unix epoch zero-padded to 13 digits, a
// lowercase base-36 counter zero-padded to 4 digits, and the issuing node's name. Values are
// compared as plain text; the fixed widths make text order equal clock order, and a clock
// never lets its counter grow past 4 digits so that it stays that way.
namespace market::core::hlc {

// How far into the future, relative to the local wall clock, a received value may lie and
// still be absorbed.
inline constexpr std::int64_t MAX_SKEW_MS = 86'400'000;

// The largest counter that fits in 4 base-36 digits (36^4 - 1).
inline constexpr std::int64_t MAX_COUNTER = 1'679'615;

struct Stamp {
  std::int64_t ms;
  std::int64_t cnt;
  std::string node;
};

// Builds a clock value; a field longer than its padding is written in full. Requires ms and
// cnt not below 0 (throws std::invalid_argument otherwise).
std::string fmt(std::int64_t ms, std::int64_t cnt, std::string_view node);

// Splits at the first two "-": decimal milliseconds, base-36 counter (either case), and the
// rest as node, which may contain "-" and may be empty. Throws std::invalid_argument when
// there are fewer than two separators or a number does not read or exceeds 64 bits.
Stamp parse(std::string_view text);

// True only for text that `parse` accepts with exactly 13 millisecond digits, milliseconds
// above 0 and a non-empty node. Never throws; any non-text value is false.
bool valid(const nlohmann::json& value);

// Issues and absorbs clock values. All members are safe to call from any thread at once.
// The state starts at (0, 0) and lives in memory only.
class Clock {
 public:
  explicit Clock(std::string node);

  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // A new value, larger in text order than every value this clock issued or absorbed
  // before, even when the wall clock stands still or steps back. When the counter would
  // pass MAX_COUNTER the milliseconds move on by one instead.
  std::string tick();

  // Absorbs a value seen from elsewhere, so that the next `tick` exceeds it. Text that does
  // not parse, and a value more than MAX_SKEW_MS ahead of the wall clock, are ignored. A
  // counter beyond MAX_COUNTER (from a peer that let it grow) carries into the milliseconds.
  void receive(std::string_view remote);

  std::string node() const;

  // Affects only the values issued afterwards.
  void set_node(std::string node);

 private:
  mutable std::mutex lock_;
  std::string node_;
  std::int64_t ms_ = 0;
  std::int64_t cnt_ = 0;
};

// The process-wide clock, created on first use with node "srv".
Clock& clock();

}  // namespace market::core::hlc
