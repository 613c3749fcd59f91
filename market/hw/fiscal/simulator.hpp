#pragma once

#include <chrono>

#include "market/hw/fiscal/fiscal_driver.hpp"

namespace market::hw {

// A register for tests and demonstrations (brand "simulator"). Each receipt takes `delay` (a
// real register's time to print), then draws the next number of one process-wide counter
// that starts at 0 with every process: "SIM-00001", "SIM-00002", ... Simultaneous receipts,
// on any threads, never share a number.
class Simulator : public FiscalDriver {
 public:
  explicit Simulator(std::chrono::milliseconds delay = std::chrono::milliseconds(300))
      : delay_(delay) {}

  // Ok, "SIM-" and the number zero-padded to five digits, "Simülatör: mali fiş basıldı".
  FiscalResult sale(const nlohmann::json& document) override;
  // Ok, "Simülatör X raporu" / "Simülatör Z raporu".
  FiscalResult x_report() override;
  FiscalResult z_report() override;

 private:
  std::chrono::milliseconds delay_;
};

}  // namespace market::hw
