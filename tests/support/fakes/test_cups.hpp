#pragma once

#include <string>

#include <gtest/gtest.h>

// The private CUPS scheduler that scripts/test starts (scripts/test-cups) for the printing
// tests, reached as the program reaches it: by CUPS_SERVER.
namespace market::test {

// CUPS_SERVER, or "" when no scheduler was started for this run.
std::string test_cups_server();

// The port where the scheduler's raw default queue delivers its jobs
// (MARKET_TEST_CUPS_CAPTURE_PORT), 0 when unset. Only one test may listen there.
int default_queue_capture_port();

// The name of the scheduler's default queue.
inline constexpr const char* DEFAULT_QUEUE = "fis-yazicisi";

// A raw queue of the test scheduler, named uniquely in this process, whose device is
// socket://127.0.0.1:{port}; added on construction and removed, with its jobs, on
// destruction. Throws std::runtime_error when the scheduler refuses it.
class CupsQueue {
 public:
  explicit CupsQueue(int port);
  ~CupsQueue();
  CupsQueue(const CupsQueue&) = delete;
  CupsQueue& operator=(const CupsQueue&) = delete;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace market::test

// Skips the test, saying so, when no CUPS scheduler was started (a test run by hand).
#define MARKET_NEEDS_CUPS()                                                                  \
  do {                                                                                       \
    if (market::test::test_cups_server().empty()) {                                          \
      GTEST_SKIP() << "CUPS_SERVER is not set: start a scheduler with scripts/test-cups to " \
                      "run the CUPS printing tests";                                         \
    }                                                                                        \
  } while (false)
