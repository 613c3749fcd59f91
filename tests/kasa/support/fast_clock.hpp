#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "market/core/time/wall_clock.hpp"

namespace market::test {

// A fixture whose clock moves on by 10 s at every reading, so a launcher's wait of 30 s ends
// after a few attempts without sleeping through it.
class FastClock : public ::testing::Test {
 protected:
  void SetUp() override {
    core::set_wall_clock([this] { return now_ += 10'000; });
  }
  void TearDown() override { core::set_wall_clock(nullptr); }

 private:
  std::atomic<std::int64_t> now_ = 1'767'225'600'000;
};

}  // namespace market::test
