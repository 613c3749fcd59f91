#pragma once

#include <functional>
#include <string>

namespace market::test {

// Expects `action` to throw core::BizError with exactly `msg` and `code`; records a test
// failure otherwise.
void expect_refused(const std::function<void()>& action, const std::string& msg,
                    const std::string& code = "hata");

}  // namespace market::test
