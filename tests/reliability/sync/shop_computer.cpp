/*
 * Drives one shop's server through its API, with sync traffic routed through a proxy. The
 * constructor starts the server, pair() links it to the cloud and signs the owner in, and only
 * then does sync_now() have a token to send.
 */
#include "tests/reliability/sync/shop_computer.hpp"

#include <fstream>
#include <stdexcept>

namespace market::test {

ShopComputer::ShopComputer(std::string name, std::string branch, int cloud_port, std::uint64_t seed)
    : name_(std::move(name)), branch_(std::move(branch)), proxy_(cloud_port, seed) {
  process_.start();
  api_ = std::make_unique<ApiClient>(process_.client());
}

void ShopComputer::pair(const std::string& code, const std::string& owner_id) {
  const ApiReply paired = api_->post("/api/local/pair", {{"url", proxy_.url()}, {"code", code}});
  if (paired.status != 200) throw std::runtime_error(name_ + " pairing: " + paired.body.dump());
  owner_id_ = owner_id;
  sign_in();
}

// The API client is kept, since the server returns on the same port; only the token is fetched
// anew.
void ShopComputer::restart() {
  process_.kill();
  process_.start();
  sign_in();
}

void ShopComputer::sign_in() {
  const ApiReply login = api_->post("/api/auth/login", {{"user_id", owner_id_}, {"pin", "1234"}});
  if (login.status != 200) throw std::runtime_error(name_ + " sign-in: " + login.body.dump());
  token_ = login.body["token"];
}

std::string ShopComputer::sync_log() const {
  std::ifstream output(process_.output_file());
  std::string out;
  for (std::string line; std::getline(output, line);) {
    // Matches the wording of the server's own messages, so a change of that wording there must be
    // repeated here.
    const bool refused = line.find("kabul edilmedi") != std::string::npos ||
                         line.find("alınmadı") != std::string::npos;
    if (refused) out += line + "\n";
  }
  return out;
}

ApiReply ShopComputer::sync_now() const {
  return api_->post("/api/local/sync-now", nlohmann::json::object(), token_);
}

}  // namespace market::test
