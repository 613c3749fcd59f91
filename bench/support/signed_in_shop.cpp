/*
 * Sets up a shop over HTTP, keeps the ids from the reply, and signs in to obtain the token.
 * `server` is the first member, so it is already serving when the constructor body sends its
 * requests, and `owner` must be filled before login_body() is called.
 */
#include "bench/support/signed_in_shop.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace market::bench {

SignedInShop::SignedInShop() {
  httplib::Client client("127.0.0.1", server.port());
  const auto setup = nlohmann::json::parse(
      client
          .Post("/api/local/setup", R"({"name":"Bakkal","owner_name":"Ayşe","pin":"1234"})",
                "application/json")
          ->body);
  org = setup["org_id"];
  owner = setup["owner_id"];
  token = nlohmann::json::parse(
      client.Post("/api/auth/login", login_body(), "application/json")->body)["token"];
}

std::string SignedInShop::login_body() const {
  return nlohmann::json({{"user_id", owner}, {"pin", "1234"}}).dump();
}

}  // namespace market::bench
