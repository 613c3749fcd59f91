/*
 * Imitates a register by waiting and then numbering receipts from an atomic counter that all
 * Simulator objects share.
 */
#include "market/hw/fiscal/simulator.hpp"

#include <atomic>
#include <cstdint>
#include <thread>

#include <fmt/format.h>

namespace market::hw {
namespace {

std::atomic<std::int64_t> receipts{0};

}  // namespace

FiscalResult Simulator::sale(const nlohmann::json&) {
  std::this_thread::sleep_for(delay_);
  // fetch_add returns the old value, hence the + 1 for a first receipt of 1. Five digits are a
  // minimum: 100000 prints in full.
  const std::int64_t number = receipts.fetch_add(1) + 1;
  return {true, fmt::format("SIM-{:05d}", number), "Simülatör: mali fiş basıldı"};
}

FiscalResult Simulator::x_report() {
  return {true, "", "Simülatör X raporu"};
}

FiscalResult Simulator::z_report() {
  return {true, "", "Simülatör Z raporu"};
}

}  // namespace market::hw
