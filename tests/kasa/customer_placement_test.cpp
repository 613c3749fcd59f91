/*
 * Checks where the customer window goes for zero to three monitors. With two or more it fills the
 * monitor of index 1, even when there are three; with fewer it is a 900 by 600 window.
 */
#include <gtest/gtest.h>

#include "kasa/customer_window.hpp"

namespace kasa {
namespace {

TEST(CustomerPlacement, TwoOrMoreScreensGiveFullScreenOnTheSecondElseA900By600Window) {
  const struct {
    int monitors;
    bool full_screen;
    int monitor;
  } cases[] = {{0, false, 0}, {1, false, 0}, {2, true, 1}, {3, true, 1}};
  for (const auto& c : cases) {
    const CustomerPlacement placement = customer_placement(c.monitors);
    EXPECT_EQ(placement.full_screen, c.full_screen) << c.monitors;
    if (c.full_screen) {
      EXPECT_EQ(placement.monitor, c.monitor) << c.monitors;
    } else {
      EXPECT_EQ(placement.width, 900) << c.monitors;
      EXPECT_EQ(placement.height, 600) << c.monitors;
    }
  }
}

}  // namespace
}  // namespace kasa
