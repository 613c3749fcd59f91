#pragma once

#include <cstdint>

// The rounding of report figures: exact integer arithmetic, exact halves to the even
// neighbour. Pure functions, safe from any thread; a result that leaves 64 bits throws
// std::overflow_error.
namespace market::services {

// The value of `qty` thousandths at `price` kuruş a unit: round(price × qty ÷ 1000).
std::int64_t value_at(std::int64_t price, std::int64_t qty);

// round(part × 100 ÷ whole, 1 decimal), as a percentage with one decimal; 0 when whole is 0.
double percent_of(std::int64_t part, std::int64_t whole);

// round(qty ÷ days ÷ 1000, 2 decimals): thousandths over a period as units a day. Requires
// days > 0.
double units_per_day(std::int64_t qty, std::int64_t days);

}  // namespace market::services
