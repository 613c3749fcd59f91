/*
 * Makes a token straight from a user row, including a value parola_izi derives from the stored
 * password and PIN hashes.
 */
#include "tests/support/tokens.hpp"

#include "market/core/security/credentials.hpp"
#include "market/core/security/jwt.hpp"

namespace market::test {

std::string token_of(const db::Row& user) {
  return core::make_jwt(user.id(), user.text("org_id"), user.text("role"), std::nullopt,
                        core::parola_izi(user.text("password_hash"), user.text("pin_hash")));
}

}  // namespace market::test
