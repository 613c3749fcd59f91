/*
 * Gives unhandled failures one way out, through report_uncaught. The terminate handler reports and
 * then aborts the process, while a thread from start_reporting_thread reports and merely ends.
 */
#include "market/launcher/uncaught.hpp"

#include <pthread.h>

#include <cstdlib>

#include "market/core/crash.hpp"
#include "market/core/failure.hpp"
#include "market/log.hpp"

namespace market::launcher {
namespace {

constexpr const char* NO_ACTIVE_EXCEPTION = "terminate called without an active exception";

[[noreturn]] void report_and_abort() noexcept {
  report_uncaught(std::current_exception());
  std::abort();
}

}  // namespace

// The log line is written before the crash report, so the trace is already logged if recording
// throws.
void report_uncaught(const std::exception_ptr& failure) noexcept {
  try {
    const std::string summary = failure ? core::failure_summary(failure) : NO_ACTIVE_EXCEPTION;
    const std::string trace =
        failure ? core::failure_traceback(failure) : core::call_stack() + summary;
    logger("market.kasa")->error("yakalanmamış hata\n{}", trace);
    if (auto* reports = core::crash_reports()) {
      reports->record("cokme", summary, nlohmann::json::object(), failure);
    }
  } catch (...) {
    // Nothing is left to tell; the failure must not turn into a second one.
  }
}

void install_terminate_reporting() {
  std::set_terminate(report_and_abort);
}

std::thread start_reporting_thread(std::string name, std::function<void()> body) {
  // The lambda owns `name` and `body`, as the thread may outlive this call. The name is cut
  // because Linux refuses more than 15 bytes plus the terminator.
  return std::thread([name = std::move(name), body = std::move(body)] {
    run_reporting([&] {
      ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
      body();
    });
  });
}

}  // namespace market::launcher
