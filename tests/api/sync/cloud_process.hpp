#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/kasa/support/processes.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::test {

// The real cloud: the market-server program in cloud mode on a fresh PostgreSQL database,
// serving 127.0.0.1 on a port of its own, in a process of its own (a process holds one
// database, and the shop computer under test holds this one's). It can be stopped and
// started again on the same port and database, as a cloud that goes away and comes back.
class CloudProcess {
 public:
  static constexpr const char* OPERATOR_EMAIL = "operator@example.com";
  static constexpr const char* OPERATOR_PASSWORD = "Operator-Secret-1";

  CloudProcess();
  ~CloudProcess();

  // "http://127.0.0.1:{port}".
  std::string url() const;
  int port() const { return port_; }
  ApiClient& api() const { return *api_; }
  // The database behind it, for reading what it stored.
  ScratchDatabase& database() const { return *database_; }

  void stop();
  // Starts it again and waits until it answers /api/health.
  void start();

  // A new business with its first branch and an owner (PIN "1234"): {org_id, branch_id,
  // owner_id, owner_token}.
  nlohmann::json new_business(const std::string& name, const std::string& owner_email);
  // A pairing code for `branch` issued by the signed-in `owner_token`.
  std::string pair_code(const std::string& owner_token, const std::string& branch);

 private:
  std::unique_ptr<ScratchDatabase> database_;
  TempDir data_dir_;
  int port_ = 0;
  std::unique_ptr<Child> process_;
  std::unique_ptr<ApiClient> api_;
};

}  // namespace market::test
