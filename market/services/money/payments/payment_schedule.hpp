#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Calendar arithmetic of instalment plans. Pure functions, safe from any thread.
namespace market::services {

// The most instalments a plan may have: ten years of monthly payments.
inline constexpr std::int64_t MAX_INSTALMENTS = 120;

// Whether `text` is a calendar date written YYYY-MM-DD (year 0001 to 9999, a real month and
// a day that month has, leap years counted).
bool is_iso_date(std::string_view text);

// The same day `n` months after `date` (before it for negative n), clipped to the last day
// of a shorter month: 2026-01-31 plus 1 is 2026-02-28. Throws std::invalid_argument when
// `date` is not a date (`is_iso_date`) or the result leaves the years 1 to 9999.
std::string add_months(std::string_view date, std::int64_t n);

struct Instalment {
  std::int64_t no;       // from 1
  std::string due_date;  // YYYY-MM-DD
  std::int64_t amount;   // kuruş

  bool operator==(const Instalment&) const = default;
};

// `credit` kuruş spread over `count` monthly instalments, the first due on `first_due`:
// each is credit ÷ count rounded down, and the last takes what is left, so the amounts add
// up to `credit` exactly. A count not above 1 gives one instalment of the whole credit.
// Requires credit ≥ 0, count ≤ MAX_INSTALMENTS and a valid `first_due` (std::invalid_argument
// otherwise).
std::vector<Instalment> instalment_plan(std::int64_t credit, std::int64_t count,
                                        std::string_view first_due);

}  // namespace market::services
