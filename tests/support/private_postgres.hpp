#pragma once

#include <string>

namespace market::test {

// A PostgreSQL server of the test's own (scripts/test-postgres on a private folder), for tests
// that stop and start the database under a running program. Other tests keep using the shared
// server of MARKET_TEST_DATABASE_URL. Removed with its files when the object goes away.
// Throws std::runtime_error when the script fails.
class PrivatePostgres {
 public:
  PrivatePostgres();
  ~PrivatePostgres();
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;

  // The URL of its empty database "market_test".
  const std::string& url() const { return url_; }
  // Stops the server as an administrator would (fast shutdown: open connections are cut),
  // keeping its files; returns once it has stopped.
  void halt();
  // Starts the halted server again on the same files and port; returns once it accepts
  // connections.
  void resume();

 private:
  std::string folder_;
  std::string url_;
};

}  // namespace market::test
