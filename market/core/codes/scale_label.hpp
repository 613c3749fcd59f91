#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/core/codes/scale_settings.hpp"

namespace market::core::scale {

// A barcode printed by a label-printing scale: prefix, PLU, value, EAN-13 check digit.
// Exactly one of `qty` and `amount` is set.
struct Label {
  std::string plu;                     // the PLU digits, leading zeros kept
  std::int64_t plu_int = 0;            // the PLU as a number; 0 when `plu` is empty
  std::string raw;                     // the code less surrounding white space
  std::optional<std::int64_t> qty;     // weight mode: thousandths of the unit (grams)
  std::optional<std::int64_t> amount;  // amount mode ("tutar"): kuruş
};

// The label that `code` is under `settings`, or nullopt when it is none: the trimmed code
// must be 13 decimal digits with a correct EAN-13 check digit and begin with one of the
// configured prefixes (the first that fits, in the listed order; pieces are trimmed and
// empty ones ignored, so an empty list recognises nothing). The PLU is the `plu_len`
// characters after the prefix, fewer when the code ends first, so a long PLU takes in the
// check digit; the value is read from what is left before the check digit (0 when nothing
// is). Never throws.
std::optional<Label> parse_label(std::string_view code, const Settings& settings);

// Whether a product's `plu` and a label's PLU name the same number: equal once leading zeros
// are removed from both ("42" and "00042"; "0" and "000").
bool same_plu(std::string_view product_plu, std::string_view label_plu);

// {plu, plu_int, raw} and `qty` or `amount`.
void to_json(nlohmann::json& out, const Label& label);

// The quantity in thousandths that an amount label of `amount` kuruş buys at `sale_price`
// kuruş per unit: amount × 1000 ÷ sale_price, computed exactly and rounded half to even.
// Throws std::invalid_argument for a zero price and std::overflow_error when the result does
// not fit in 64 bits.
std::int64_t qty_for_amount(std::int64_t amount, std::int64_t sale_price);

}  // namespace market::core::scale
