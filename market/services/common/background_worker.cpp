/*
 * Repeats a caller's round on one thread and sleeps between rounds on a condition variable. `stop`
 * and `kick` only set a flag under the mutex and notify; the loop looks at the flags between
 * rounds, so a round in progress is never cut short.
 */
#include "market/services/common/background_worker.hpp"

#include <pthread.h>

#include <exception>
#include <utility>

#include "market/core/crash.hpp"
#include "market/core/failure.hpp"
#include "market/log.hpp"

namespace market::services {

BackgroundWorker::BackgroundWorker(std::string name, std::string logger_name, Round round,
                                   std::chrono::milliseconds failure_wait)
    : name_(std::move(name)),
      logger_name_(std::move(logger_name)),
      round_(std::move(round)),
      failure_wait_(failure_wait) {}

BackgroundWorker::~BackgroundWorker() {
  stop();
}

void BackgroundWorker::start() {
  std::lock_guard guard(lock_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
}

void BackgroundWorker::stop() {
  // The handle is moved out under the lock but joined outside it, because the loop needs the same
  // mutex to see `stopping_`; joining while holding it would deadlock.
  std::thread ending;
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    ending = std::move(thread_);
  }
  wake_.notify_all();
  if (ending.joinable() && ending.get_id() != std::this_thread::get_id()) ending.join();
  // Still joinable only when a round stops its own worker, since a thread cannot join itself.
  // Destroying a joinable std::thread would end the process.
  if (ending.joinable()) ending.detach();
}

void BackgroundWorker::kick() {
  {
    std::lock_guard guard(lock_);
    kicked_ = true;
  }
  wake_.notify_all();
}

bool BackgroundWorker::running() const {
  std::lock_guard guard(lock_);
  return thread_.joinable() && !stopping_;
}

void BackgroundWorker::wait(std::chrono::milliseconds how_long) {
  std::unique_lock guard(lock_);
  // The predicate is tested before sleeping, so a flag raised during the round ends this wait at
  // once. Several kicks before the reset count as one.
  wake_.wait_for(guard, how_long, [this] { return kicked_ || stopping_; });
  kicked_ = false;
}

void BackgroundWorker::loop() {
  ::pthread_setname_np(::pthread_self(), name_.substr(0, 15).c_str());
  for (;;) {
    {
      std::lock_guard guard(lock_);
      if (stopping_) return;
    }
    // Stays in force when the round throws before assigning its own wait.
    std::chrono::milliseconds next = failure_wait_;
    try {
      next = round_();
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      logger(logger_name_)->error("{} işi başarısız: {}", name_, core::failure_summary(failure));
      if (core::CrashReports* reports = core::crash_reports()) {
        reports->record("cokme", name_, nlohmann::json::object(), failure);
      }
    }
    wait(next);
  }
}

}  // namespace market::services
