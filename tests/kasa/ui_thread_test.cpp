/*
 * Tests how UiThread hands work to the thread that runs the GLib main loop. The test thread plays
 * that role: it creates the UiThread and turns the default main context, while std::async threads
 * call in. Results, exceptions and the refusal after close() are checked from both sides.
 */
#include "kasa/ui_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace kasa {
namespace {

// Runs the default main loop on this thread until `done` is ready, as the GTK thread would.
template <class T>
T iterate_until(std::future<T>& done) {
  while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    // Not blocking matters: the future may become ready without a new event, and a blocking
    // iteration might then not return.
    g_main_context_iteration(nullptr, /*may_block=*/FALSE);
    std::this_thread::yield();
  }
  return done.get();
}

TEST(UiThread, WorkFromAnotherThreadRunsOnTheLoopsThreadAndItsResultComesBack) {
  UiThread ui;
  const auto loop_thread = std::this_thread::get_id();
  auto answer = std::async(std::launch::async, [&] {
    return ui.call([&] { return std::this_thread::get_id() == loop_thread ? 7 : -1; });
  });
  EXPECT_EQ(iterate_until(answer), 7);
}

TEST(UiThread, AFailureOfTheWorkReachesTheCaller) {
  UiThread ui;
  auto answer = std::async(std::launch::async, [&] {
    try {
      ui.call([]() -> bool { throw std::runtime_error("pencere açılamadı"); });
      return std::string("no failure");
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
  });
  EXPECT_EQ(iterate_until(answer), "pencere açılamadı");
}

TEST(UiThread, OnTheLoopsThreadWorkRunsAtOnce) {
  UiThread ui;
  // Nothing turns the loop here, so work that was queued instead of run would hang the test.
  EXPECT_TRUE(ui.call([] { return true; }));
}

TEST(UiThread, AfterCloseWaitingAndLaterCallsAreRefused) {
  auto ui = std::make_shared<UiThread>();
  std::atomic<bool> ran = false;
  std::promise<void> posted;
  auto waiting = std::async(std::launch::async, [&] {
    posted.set_value();
    try {
      ui->call([&] { ran = true; });
      return std::string("ran");
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
  });
  posted.get_future().wait();
  // Give the caller time to queue its work; whether it queued or not, it must be refused.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loop has not turned since the call was made, so close() itself has to release a waiting
  // caller.
  ui->close();
  EXPECT_EQ(waiting.get(), "pencere kapandı");
  auto later = std::async(std::launch::async, [&] {
    try {
      ui->call([&] { ran = true; });
      return std::string("ran");
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
  });
  EXPECT_EQ(later.get(), "pencere kapandı");
  // Work queued before the close never runs afterwards.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  // Had the work stayed in the queue, the loop above would have run it, with its caller long gone.
  EXPECT_FALSE(ran);
}

TEST(UiThread, AfterCloseACallOnTheLoopsThreadIsRefusedWithoutRunning) {
  UiThread ui;
  ui.close();
  bool ran = false;
  EXPECT_THROW(ui.call([&] { ran = true; }), std::runtime_error);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kasa
