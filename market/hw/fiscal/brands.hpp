#pragma once

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

namespace market::hw {

struct PosBrand {
  std::string_view key;
  std::string_view name;
  bool ready;  // whether this program has the brand's driver
};

// The register brands the settings offer, in their order. Brands that are not ready need
// their maker's integration kit.
inline constexpr std::array<PosBrand, 11> POS_BRANDS{{
    {"yok", "Kullanılmıyor", true},
    {"harici", "Ayrı yazar kasa (elle giriş)", true},
    {"simulator", "Simülatör (test)", true},
    {"ingenico", "Ingenico (GMP-3)", false},
    {"hugin", "Hugin (GMP-3)", false},
    {"beko", "Beko (GMP-3)", false},
    {"profilo", "Profilo (GMP-3)", false},
    {"inpos", "inPOS (GMP-3)", false},
    {"token", "Token X (bulut API)", false},
    {"pavo", "Pavo (Android)", false},
    {"paygo", "Paygo (Android)", false},
}};

// The table as the settings page reads it: {key: {name, ready}} in the table's order.
nlohmann::ordered_json pos_brands_json();

}  // namespace market::hw
