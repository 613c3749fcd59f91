#include "market/app/server/thread_failure.hpp"

#include "market/core/crash.hpp"
#include "market/core/failure.hpp"
#include "market/log.hpp"

namespace market::app {

void report_thread_failure(std::string_view thread, const std::exception_ptr& failure) noexcept {
  try {
    logger("market")->error("sunucu iş parçacığında hata ({})\n{}", thread,
                            core::failure_traceback(failure));
    if (core::CrashReports* reports = core::crash_reports()) {
      reports->record("cokme", core::failure_summary(failure), nlohmann::json::object(), failure);
    }
  } catch (...) {
    // Nothing is left to tell; the failure must not turn into a second one.
  }
}

}  // namespace market::app
