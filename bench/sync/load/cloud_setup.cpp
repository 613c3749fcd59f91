/*
 * Prepares a cloud server for a load run by creating organisations and pairing devices with them
 * through the HTTP API. pair_devices() signs in the operator once, then worker threads draw
 * organisation numbers from a shared counter and run organisation() for each. That function
 * creates the organisation as operator, signs in as its owner, and pairs each device with a code
 * the owner requested. Results and the failure are shared under one mutex.
 */
#include "bench/sync/load/cloud_setup.hpp"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "market/core/security/uid.hpp"

namespace market::bench {
namespace {

using nlohmann::json;

constexpr int SETUP_THREADS = 8;
constexpr const char* OWNER_PASSWORD = "sahip-sifresi-1";

// Every call of the setup goes through here, so a transport error or a status other than 200
// becomes an exception naming the path. An empty token sends no Authorization header.
json post(httplib::Client& client, const std::string& path, const json& body,
          const std::string& token) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto reply = client.Post(path, headers, body.dump(), "application/json");
  if (!reply || reply->status != 200) {
    throw std::runtime_error(path + ": " +
                             (reply ? std::to_string(reply->status) + " " + reply->body
                                    : httplib::to_string(reply.error())));
  }
  return json::parse(reply->body);
}

std::string sign_in(httplib::Client& client, const std::string& email,
                    const std::string& password) {
  return post(client, "/api/auth/login", {{"email", email}, {"password", password}}, "")["token"];
}

// The owner's e-mail carries `run`, so that runs may share a database.
std::vector<PairedDevice> organisation(httplib::Client& client, const std::string& admin_token,
                                       const std::string& run, int index, int devices) {
  const std::string email = "sahip" + std::to_string(index) + "-" + run + "@yuk.example";
  post(client, "/api/admin/orgs",
       {{"name", "Yük Market " + std::to_string(index)},
        {"owner_email", email},
        {"owner_password", OWNER_PASSWORD}},
       admin_token);
  const std::string owner = sign_in(client, email, OWNER_PASSWORD);
  std::vector<PairedDevice> paired;
  for (int d = 0; d < devices; ++d) {
    const json code =
        post(client, "/api/org/devices", {{"name", "Kasa " + std::to_string(d + 1)}}, owner);
    // Sent without a token: the code from the previous reply is what links the device to the
    // organisation.
    const json device =
        post(client, "/api/devices/pair", {{"code", code["code"]}, {"app_version", "1.0.1"}}, "");
    // The values fill PairedDevice by position, so their order must follow its fields.
    paired.push_back({device["token"], device["hlc_node"], device["org_id"], device["branch_id"]});
  }
  return paired;
}

}  // namespace

std::vector<PairedDevice> pair_devices(int port, const Operator& admin, int orgs,
                                       int devices_per_org) {
  httplib::Client first("127.0.0.1", port);
  const std::string admin_token = sign_in(first, admin.email, admin.password);
  // Eight characters of a new uid, shared by all the owners' addresses of this call.
  const std::string run = core::uid().substr(0, 8);
  std::vector<PairedDevice> all;
  std::mutex lock;
  std::atomic<int> next = 0;
  std::exception_ptr failure;
  std::vector<std::thread> threads;
  for (int t = 0; t < SETUP_THREADS; ++t) {
    threads.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      try {
        // The atomic increment gives each index to one thread. With 10 organisations the 8 threads
        // start on 0 to 7, and whichever finish first take 8 and 9.
        for (int index = next++; index < orgs; index = next++) {
          std::vector<PairedDevice> paired =
              organisation(client, admin_token, run, index, devices_per_org);
          // Held only for the append, not during the requests. Devices of one organisation stay
          // together, but organisations come in the order they finish.
          const std::lock_guard guard(lock);
          all.insert(all.end(), paired.begin(), paired.end());
        }
      } catch (...) {
        // An exception leaving a thread's function would terminate the process, so it is stored
        // for the calling thread; if several fail, the last one stored is kept.
        const std::lock_guard guard(lock);
        failure = std::current_exception();
        // Pushes the counter to its limit so the other threads stop after the organisation they
        // are working on.
        next = orgs;
      }
    });
  }
  // After the joins no thread touches `failure` or `all`, so both are read without the lock.
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  return all;
}

}  // namespace market::bench
