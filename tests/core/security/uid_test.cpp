#include "market/core/security/uid.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Ids come from a per-thread pool of random bytes: many ids on several threads, over several
// refills of each pool, must all be well-formed version 4 UUIDs and all different.
TEST(Uid, IdsOfManyThreadsAreWellFormedAndDistinct) {
  constexpr int THREADS = 4;
  constexpr int PER_THREAD = 2000;
  const std::regex version4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::mutex lock;
  std::set<std::string> seen;
  std::vector<std::string> malformed;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&] {
      std::vector<std::string> mine;
      for (int i = 0; i < PER_THREAD; ++i) mine.push_back(market::core::uid());
      std::lock_guard guard(lock);
      for (const std::string& id : mine) {
        if (!std::regex_match(id, version4)) malformed.push_back(id);
        seen.insert(id);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(malformed.empty()) << malformed.front();
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(THREADS * PER_THREAD));
}

}  // namespace
