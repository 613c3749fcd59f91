#include <gtest/gtest.h>

#include "market/config.hpp"

TEST(Config, placeholder) {
  SUCCEED();
}
