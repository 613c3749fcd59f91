/*
 * Runs an action and checks the business error it throws, message and code both.
 */
#include "tests/support/refusals.hpp"

#include <gtest/gtest.h>

#include "market/core/errors.hpp"

namespace market::test {

void expect_refused(const std::function<void()>& action, const std::string& msg,
                    const std::string& code) {
  try {
    action();
    // Reached only when the action returns normally. Exceptions of other types are not caught here
    // and go on to the caller.
    ADD_FAILURE() << "not refused: " << msg;
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.msg, msg);
    EXPECT_EQ(e.code, code);
  }
}

}  // namespace market::test
