/*
 * Stores two callbacks, fetches them back and runs them on a second thread, and checks that
 * storing null leaves both empty. The hooks outlive a test, so each test sets them to null itself.
 */
#include "market/core/customer_window.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace market::core {
namespace {

TEST(CustomerWindowHooks, AreEmptyUntilTheLauncherInstallsThem) {
  set_customer_window_hooks(nullptr, nullptr);
  const CustomerWindowHooks hooks = customer_window_hooks();
  EXPECT_FALSE(hooks.toggle);
  EXPECT_FALSE(hooks.is_open);
}

TEST(CustomerWindowHooks, InstalledHooksAreCalledFromOtherThreads) {
  std::atomic<bool> open = false;
  set_customer_window_hooks([&] { return open = !open; }, [&] { return open.load(); });
  bool answers[3] = {};
  std::thread request([&] {
    const CustomerWindowHooks hooks = customer_window_hooks();
    answers[0] = hooks.toggle();
    answers[1] = hooks.is_open();
    answers[2] = hooks.toggle();
  });
  request.join();
  // Both lambdas hold references to open, so they must be removed before it goes out of scope.
  set_customer_window_hooks(nullptr, nullptr);
  EXPECT_TRUE(answers[0]);
  EXPECT_TRUE(answers[1]);
  EXPECT_FALSE(answers[2]);
}

}  // namespace
}  // namespace market::core
