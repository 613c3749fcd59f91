/*
 * Keeps one process-wide pair of window callbacks behind a mutex; readers get a copy, so calling a
 * hook never holds the lock.
 */
#include "market/core/customer_window.hpp"

#include <mutex>

namespace market::core {
namespace {

std::mutex hooks_lock;
CustomerWindowHooks installed;

}  // namespace

void set_customer_window_hooks(std::function<bool()> toggle, std::function<bool()> is_open) {
  std::lock_guard guard(hooks_lock);
  installed = {std::move(toggle), std::move(is_open)};
}

CustomerWindowHooks customer_window_hooks() {
  std::lock_guard guard(hooks_lock);
  return installed;
}

}  // namespace market::core
