#pragma once

#include <string>

#include "bench/support/running_server.hpp"

namespace market::bench {

// A running shop computer set up through the API as "Bakkal", its owner signed in by PIN.
struct SignedInShop {
  RunningServer server;
  std::string org;
  std::string owner;
  std::string token;

  SignedInShop();
  // The owner's PIN sign-in request body.
  std::string login_body() const;
};

}  // namespace market::bench
