#pragma once

#include <atomic>
#include <future>
#include <mutex>
#include <string>

#include "tests/support/fakes/local_http_server.hpp"

namespace market::test {

// The rates file of the central bank with USD at 32.1000 / 32.1234, EUR at 35.0 / 35.5 and
// GBP quoted per 100 units (4100 / 4120), dated "10.05.2026".
std::string rates_file();

// A fake of the central bank's web site on 127.0.0.1: "/kurlar/today.xml" answers what the
// test sets (by default `rates_file()` with status 200) and counts the calls. Thread-safe.
class FakeRatesServer {
 public:
  FakeRatesServer();
  ~FakeRatesServer();

  std::string url() const { return server_.url(); }
  int hits() const { return hits_; }
  void answer(int status, std::string body);

  // The next call waits inside the handler until `release`; the future returned becomes
  // ready once that call has arrived.
  std::shared_future<void> hold();
  void release();

 private:
  std::mutex lock_;
  int status_ = 200;
  std::string body_;
  std::atomic<int> hits_ = 0;
  bool holding_ = false;
  std::promise<void> entered_;
  std::promise<void> released_;
  std::shared_future<void> released_future_;
  LocalHttpServer server_;
};

}  // namespace market::test
