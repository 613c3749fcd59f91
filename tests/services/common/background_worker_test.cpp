/*
 * Runs a worker thread on callbacks that count their rounds, and checks what starts the next
 * round. The callback returns the wait before the following round. Test and worker thread meet
 * through an atomic counter, polled with a time limit, and through promises where the order has to
 * be exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "market/services/common/background_worker.hpp"

namespace market::services {
namespace {

using std::chrono::milliseconds;

// Ten minutes, far past the 20-second polling limit, so a further round seen by a test that
// returns this came from a kick.
constexpr milliseconds FOREVER{600000};

bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

TEST(BackgroundWorker, AKickDuringARoundMakesAnotherRoundFollowIt) {
  std::atomic<int> rounds = 0;
  std::promise<void> inside;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  BackgroundWorker worker(
      "test-worker", "market",
      [&] {
        if (++rounds == 1) {
          inside.set_value();
          released.wait();
        }
        return FOREVER;
      },
      FOREVER);
  worker.start();
  // After this wait the first round is known to be inside the callback, where it stays until
  // release is set.
  inside.get_future().wait();
  worker.kick();  // while the first round runs
  release.set_value();
  EXPECT_TRUE(eventually([&] { return rounds == 2; })) << "the kick was lost";
  // Gives a surplus round time to show up before the count is checked.
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(rounds, 2) << "one kick, one more round";
  worker.kick();
  EXPECT_TRUE(eventually([&] { return rounds == 3; }));
  worker.stop();
  EXPECT_FALSE(worker.running());
}

TEST(BackgroundWorker, ARoundThatThrowsIsLoggedAndTheWorkerGoesOn) {
  std::atomic<int> rounds = 0;
  BackgroundWorker worker(
      "test-worker", "market",
      [&]() -> milliseconds {
        if (++rounds == 1) throw std::runtime_error("kırık");
        return FOREVER;
      },
      milliseconds(1));
  worker.start();
  EXPECT_TRUE(eventually([&] { return rounds == 2; }));
  EXPECT_TRUE(worker.running());
}

}  // namespace
}  // namespace market::services
