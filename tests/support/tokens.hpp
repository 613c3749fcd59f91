#pragma once

#include <string>

#include "market/db/row.hpp"

namespace market::test {

// The access token sign-in would issue to `user` (a `users` row), without the cost of checking
// a password or PIN.
std::string token_of(const db::Row& user);

}  // namespace market::test
