#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/reliability/shop_process.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/fakes/fault_proxy.hpp"

namespace market::test {

// One computer of a shop: the market-server program in local mode, fresh, reaching the cloud
// only through a fault proxy of its own that the test controls, and the owner signed in on it.
class ShopComputer {
 public:
  ShopComputer(std::string name, std::string branch, int cloud_port, std::uint64_t seed);

  const std::string& name() const { return name_; }
  const std::string& branch() const { return branch_; }
  FaultProxy& proxy() { return proxy_; }
  const ApiClient& api() const { return *api_; }
  const std::string& token() const { return token_; }

  // Pairs the computer with `code` through its proxy (the first exchange included) and signs
  // in `owner_id`, who arrived from the cloud, with the PIN "1234". Throws when either fails.
  void pair(const std::string& code, const std::string& owner_id);
  // Ends the program at once, as a power cut would, starts it again on the same data and
  // signs the owner in again.
  void restart();
  // One sync cycle run in the request (POST /api/local/sync-now).
  ApiReply sync_now() const;
  // Ends the program at once; its database file stays for reading.
  void stop() { process_.kill(); }
  std::filesystem::path database_file() const { return process_.database_file(); }
  // The warnings of the program's sync client about rows refused or not taken.
  std::string sync_log() const;

 private:
  void sign_in();

  std::string name_, branch_;
  ShopProcess process_;
  FaultProxy proxy_;
  std::unique_ptr<ApiClient> api_;
  std::string owner_id_, token_;
};

}  // namespace market::test
