/*
 * Checks that wait_until_ready reports true once a server on the port answers properly and false
 * when the wait runs out. The negative cases run on FastClock and cover silence, a 503 and a
 * dropped connection. The last test uses no such fixture, because its server appears from a second
 * thread during the wait.
 */
#include "market/launcher/readiness.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "tests/kasa/support/fast_clock.hpp"
#include "tests/kasa/support/loopback.hpp"

namespace market::launcher {
namespace {

using test::Answer;
using test::FastClock;
using test::ForeignProgram;
using test::RunningInstance;

TEST_F(FastClock, AServerThatNeverAnswersWithStatus200EndsTheWaitUnready) {
  const struct {
    const char* what;
    std::optional<Answer> answer;
  } cases[] = {
      {"nothing listening", std::nullopt},
      {"a server that answers 503", Answer::service_down},
      {"a program that hangs up", Answer::hang_up},
  };
  for (const auto& c : cases) {
    const int port = test::free_port_range(1);
    std::unique_ptr<ForeignProgram> program;
    if (c.answer) program = std::make_unique<ForeignProgram>(port, *c.answer);
    EXPECT_FALSE(wait_until_ready(port)) << c.what;
  }
}

TEST_F(FastClock, ARunningServerEndsTheWaitReady) {
  const int port = test::free_port_range(1);
  RunningInstance instance(port);
  EXPECT_TRUE(wait_until_ready(port));
}

TEST(Readiness, TheWaitGoesOnThroughRefusedAttemptsUntilTheServerAnswers) {
  const int port = test::free_port_range(1);
  std::unique_ptr<RunningInstance> instance;
  std::thread late_start([&] {
    // Three pauses leave time for several refused attempts before the server exists.
    std::this_thread::sleep_for(READINESS_PAUSE * 3);
    instance = std::make_unique<RunningInstance>(port);
  });
  const bool ready = wait_until_ready(port);
  // Joined before the check, so the thread is done with `instance` when the test ends.
  late_start.join();
  EXPECT_TRUE(ready);
}

}  // namespace
}  // namespace market::launcher
