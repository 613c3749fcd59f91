#pragma once

#include <cstdint>
#include <string_view>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"

// The amounts of a basket in 64-bit kuruş, shared by checkout and the campaign preview: what
// does not fit is refused with a Turkish reason (status 400), never wrapped.
namespace market::services {

// The refusal of a basket whose sums do not fit: core::BizError "Sepet tutarı çok büyük".
core::BizError basket_too_large();

// a + b; throws basket_too_large() when the sum does not fit.
std::int64_t add_amounts(std::int64_t a, std::int64_t b);

// a - b; throws basket_too_large() when the difference does not fit.
std::int64_t subtract_amounts(std::int64_t a, std::int64_t b);

// core::calc_line for a line of the product called `name`; amounts that do not fit refuse
// with core::BizError "{name}: satır tutarı çok büyük". The caller gives a finite discount.
core::LineAmounts line_amounts(std::string_view name, std::int64_t price_kurus,
                               std::int64_t qty_milli, double discount_pct, std::int64_t kdv_rate);

}  // namespace market::services
