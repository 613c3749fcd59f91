// libFuzzer target for everything that reads scanner and scale input; built by CMake with
// MARKET_FUZZ and run by scripts/fuzz.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/core/codes/gs1.hpp"
#include "market/core/codes/scale_label.hpp"
#include "market/hw/weight_text.hpp"

namespace {

namespace scale = market::core::scale;

const scale::Settings WEIGHT = scale::settings_from(nullptr);
const scale::Settings AMOUNT_LONG_PLU =
    scale::settings_from({{"prefixes", "2, 27,,"}, {"plu_len", 12}, {"mode", "tutar"}});

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The record goes back to the browser, so it must always be valid JSON text; dump throws
  // on ill-formed UTF-8, which libFuzzer reports as a crash.
  (void)nlohmann::json(market::core::gs1::parse(input)).dump();

  for (const auto* settings : {&WEIGHT, &AMOUNT_LONG_PLU}) {
    if (const auto label = scale::parse_label(input, *settings)) {
      (void)nlohmann::json(*label).dump();
    }
  }
  (void)market::hw::parse_weight(input);

  // Branch settings are JSON typed by people; any shape must give usable settings.
  const auto terazi = nlohmann::json::parse(input, nullptr, false);
  if (!terazi.is_discarded())
    (void)scale::parse_label("2700123012505", scale::settings_from(terazi));
  return 0;
}
