/*
 * Checks with real threads that a queue of writers hands out turns in order of arrival, and that a
 * wait which runs out leaves no place behind.
 */
#include "market/db/sqlite/writer_queue.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

#include "market/db/error.hpp"

namespace market::db {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG = std::chrono::seconds(30);

void wait_until_waiting(const WriterQueue& queue, std::size_t count) {
  while (queue.waiting() != count) std::this_thread::yield();
}

TEST(WriterQueue, WritersGetTheirTurnsInTheOrderTheyAsked) {
  WriterQueue queue;
  auto first = queue.wait_for_turn(LONG);
  std::mutex lock;
  std::string order;
  const auto writer = [&](char name) {
    auto turn = queue.wait_for_turn(LONG);
    std::lock_guard guard(lock);
    order += name;
  };
  std::thread b(writer, 'b');
  // Each thread must be queued before the next one starts, or the scheduler would decide the order
  // and "bcd" would not be certain.
  wait_until_waiting(queue, 1);
  std::thread c(writer, 'c');
  wait_until_waiting(queue, 2);
  std::thread d(writer, 'd');
  wait_until_waiting(queue, 3);
  first.reset();
  b.join();
  c.join();
  d.join();
  EXPECT_EQ(order, "bcd");
}

TEST(WriterQueue, AWriterThatGivesUpLeavesTheQueueToTheOthers) {
  WriterQueue queue;
  auto holder = queue.wait_for_turn(LONG);
  // The holder keeps its turn throughout, so this wait can only run out.
  EXPECT_THROW(queue.wait_for_turn(milliseconds(5)), DbError);
  EXPECT_EQ(queue.waiting(), 0u);
  std::thread next([&] { auto turn = queue.wait_for_turn(LONG); });
  wait_until_waiting(queue, 1);
  holder.reset();
  next.join();
  // With no time to wait, this succeeds only if the turn is already free.
  EXPECT_NE(queue.wait_for_turn(milliseconds(0)), nullptr);
}

}  // namespace
}  // namespace market::db
