/*
 * Helpers that let a test watch work done elsewhere: polling a condition, reading a file that may
 * not exist yet and collecting stored crash reports.
 */
#include "tests/kasa/support/observation.hpp"

#include <chrono>
#include <thread>

#include "market/core/atomic_file.hpp"
#include "market/core/crash.hpp"

namespace market::test {

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // Asked before the first sleep, so a condition that already holds costs no wait.
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string text_if_present(const std::filesystem::path& file) {
  std::error_code ec;
  // A failed check counts as absent too instead of throwing.
  return std::filesystem::exists(file, ec) ? core::read_file(file) : "";
}

std::vector<nlohmann::json> waiting_reports(const std::filesystem::path& data_dir) {
  std::vector<nlohmann::json> found;
  for (auto& waiting : core::CrashReports(data_dir).pending()) found.push_back(waiting.report);
  return found;
}

}  // namespace market::test
