#include "market/hw/port_lock.hpp"

#include <filesystem>
#include <map>
#include <memory>

namespace market::hw {
namespace {

std::mutex registry_lock;
// One mutex per device ever used; a shop has a handful, so the map never needs pruning.
std::map<std::string, std::unique_ptr<std::mutex>> turns;

std::string device_key(const std::string& port) {
  std::error_code error;
  const auto resolved = std::filesystem::canonical(port, error);
  return error ? port : resolved.string();
}

}  // namespace

std::unique_lock<std::mutex> take_port_turn(const std::string& port) {
  const std::string key = device_key(port);
  std::mutex* turn = nullptr;
  {
    std::lock_guard guard(registry_lock);
    auto& slot = turns[key];
    if (!slot) slot = std::make_unique<std::mutex>();
    turn = slot.get();
  }
  return std::unique_lock(*turn);
}

}  // namespace market::hw
