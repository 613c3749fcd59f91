/*
 * Controls a cloud server program as a child process and prepares accounts on it over HTTP. The
 * constructor creates the database, picks the port and starts the server; both are kept for the
 * object's lifetime, so stop() and start() bring back the same cloud with its data. Setup calls
 * throw on an unexpected reply, because a test cannot go on without them.
 */
#include "tests/api/sync/cloud_process.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

#include <httplib.h>

#include "tests/kasa/support/loopback.hpp"

namespace market::test {

using nlohmann::json;

CloudProcess::CloudProcess()
    : database_(std::make_unique<ScratchDatabase>(Backend::postgres)), port_(free_port_range(1)) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
  // A connection kept open would be dead after stop() and start(); a new one for each request
  // always meets the current process.
  client->set_keep_alive(false);
  client->set_connection_timeout(5);
  client->set_read_timeout(30);
  api_ = std::make_unique<ApiClient>(std::move(client));
  start();
}

CloudProcess::~CloudProcess() {
  // Runs before the members are destroyed, so the server is gone before its database and data
  // directory are.
  stop();
}

std::string CloudProcess::url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void CloudProcess::stop() {
  // Does nothing when already stopped, so the destructor may follow an explicit stop().
  if (process_) process_->kill();
  process_.reset();
}

void CloudProcess::start() {
  // Database, port and data directory are the same on each start, which is what lets paired shops
  // find their cloud again.
  std::map<std::string, std::string> env = {{"MARKET_MODE", "cloud"},
                                            {"DATABASE_URL", database_->url()},
                                            {"JWT_SECRET", "cloud-test-secret"},
                                            {"HOST", "127.0.0.1"},
                                            {"PORT", std::to_string(port_)},
                                            {"MARKET_DATA_DIR", data_dir_.str()},
                                            {"SUPERADMIN_EMAIL", OPERATOR_EMAIL},
                                            {"SUPERADMIN_PASSWORD", OPERATOR_PASSWORD}};
  pass_sanitizer_options(env);
  process_ = std::make_unique<Child>(std::vector<std::string>{MARKET_SERVER_BINARY}, env,
                                     data_dir_.path() / "server.out");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  httplib::Client probe("127.0.0.1", port_);
  probe.set_connection_timeout(1);
  const auto healthy = [&] {
    const httplib::Result reply = probe.Get("/api/health");
    // The result is empty while nothing listens yet, so it must be tested before the status is
    // read.
    return reply && reply->status == 200;
  };
  while (!healthy()) {
    // A process that has ended is reported at once and not after the full 60 s.
    if (process_->ended() || std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the cloud server did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

json CloudProcess::new_business(const std::string& name, const std::string& owner_email) {
  // The operator signs in on each call, so no token has to survive a restart.
  const ApiReply operator_login =
      api_->post("/api/auth/login", {{"email", OPERATOR_EMAIL}, {"password", OPERATOR_PASSWORD}});
  if (operator_login.status != 200) throw std::runtime_error(operator_login.body.dump());
  const ApiReply created = api_->post("/api/admin/orgs",
                                      {{"name", name},
                                       {"owner_email", owner_email},
                                       {"owner_password", "Owner-Secret-1"},
                                       {"owner_pin", "1234"}},
                                      operator_login.body["token"]);
  if (created.status != 200) throw std::runtime_error(created.body.dump());
  const ApiReply owner_login =
      api_->post("/api/auth/login", {{"email", owner_email}, {"password", "Owner-Secret-1"}});
  if (owner_login.status != 200) throw std::runtime_error(owner_login.body.dump());
  // The creation reply has no owner token, so the one from the owner's sign-in is added.
  json out = created.body;
  out["owner_token"] = owner_login.body["token"];
  return out;
}

std::string CloudProcess::pair_code(const std::string& owner_token, const std::string& branch) {
  const ApiReply code = api_->post("/api/org/devices", {{"branch_id", branch}}, owner_token);
  if (code.status != 200) throw std::runtime_error(code.body.dump());
  return code.body["code"];
}

}  // namespace market::test
