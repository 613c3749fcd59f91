#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace market::hw {

struct PoleLines {
  std::string line1;
  std::string line2;
};

// What the pole display shows for the display state `state`: a non-empty `message` alone on
// line 1; else, with basket lines, the last line's first 11 characters of `name`, a blank and
// its `total` as an amount without the lira sign ("Domates Sal 12,50"), over "TOPLAM " and
// the basket `total` in lira ("TOPLAM 45,75 TL"); else "Hos geldiniz". Throws
// std::invalid_argument when the state's values are not of their kinds (a name that is no
// text, an amount that is no whole number of kuruş). Pure.
PoleLines pole_lines(const nlohmann::json& state);

}  // namespace market::hw
