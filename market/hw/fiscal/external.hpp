#pragma once

#include "market/hw/fiscal/fiscal_driver.hpp"

namespace market::hw {

// A separate register that the cashier keys the sale into by hand (brand "harici"): the
// program only records that this is to be done. No reports of its own.
class External : public FiscalDriver {
 public:
  // Ok, no receipt number, "Satışı yazar kasaya elle girin".
  FiscalResult sale(const nlohmann::json& document) override;
};

}  // namespace market::hw
