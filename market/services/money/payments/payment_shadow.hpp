#pragma once

#include <cstdint>

namespace market::services {

// The foreign-currency shadow of `kurus` lira kuruş at `rate` lira per unit: kurus ÷ rate in
// hundredths of the foreign unit, rounded to the nearest integer with ties to the even
// neighbour. The rate is taken exactly as its shortest decimal text (32.5 is 325 × 10⁻¹),
// so the division is exact before its one rounding and no amount passes through binary
// floating point. Throws std::invalid_argument for a rate that is not a finite number above
// 0, and std::overflow_error for a result beyond 64 bits.
std::int64_t shadow_amount(std::int64_t kurus, double rate);

}  // namespace market::services
