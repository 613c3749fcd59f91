/*
 * Failures are turned into text: the type name, a one-line summary and a traceback that ends with
 * that summary. Inputs are exception references and captured pointers, including a thrown int and
 * a null pointer.
 */
#include "market/core/failure.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace market::core::failure_test {

// The enclosing namespace is named on purpose: in an anonymous one the demangled type name would
// differ from the text expected below.
struct DiskFull : std::runtime_error {
  DiskFull() : std::runtime_error("disk dolu") {}
};

// Throwing and catching yields a real exception_ptr for any copyable type, even one not derived
// from std::exception.
template <class Thrown>
std::exception_ptr captured(Thrown thrown) {
  try {
    throw thrown;
  } catch (...) {
    return std::current_exception();
  }
}

TEST(Failure, names_the_dynamic_type_demangled) {
  const DiskFull error;
  const std::exception& seen_as_base = error;
  EXPECT_EQ(failure_type_name(seen_as_base), "market::core::failure_test::DiskFull");
  EXPECT_EQ(failure_summary(seen_as_base), "market::core::failure_test::DiskFull: disk dolu");
}

struct CapturedCase {
  const char* what;
  std::exception_ptr error;
  std::string summary;
};

TEST(Failure, summarises_a_captured_failure_of_any_type) {
  // An int has no message, so its type name is the whole summary; a null pointer gives an empty
  // text.
  const CapturedCase cases[] = {
      {"a standard error", captured(std::out_of_range("yok")), "std::out_of_range: yok"},
      {"a thrown integer", captured(42), "int"},
      {"no failure", std::exception_ptr(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_summary(c.error), c.summary) << c.what;
}

TEST(Failure, a_traceback_shows_the_stack_and_ends_with_the_failure) {
  const std::string traceback = failure_traceback(DiskFull());
  EXPECT_TRUE(traceback.ends_with("market::core::failure_test::DiskFull: disk dolu"));
  EXPECT_FALSE(call_stack().empty());
  EXPECT_GT(traceback.size(), failure_summary(DiskFull()).size());
  EXPECT_TRUE(failure_traceback(captured(42)).ends_with("\nint"));
  EXPECT_EQ(failure_traceback(std::exception_ptr()), "");
}

}  // namespace market::core::failure_test
