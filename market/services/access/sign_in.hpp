#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "market/core/security/failure_counter.hpp"
#include "market/db/row.hpp"
#include "market/db/session.hpp"

// Sign-in and password changes. Refusals are core::HttpError (status and text, no code).
namespace market::services {

// The process-wide counter of failed sign-ins and reset requests. Its keys are caller
// addresses and accounts: "hesap:" and the id of the user whose secret was checked, or, when
// the name sent finds no user, "hesap:" and that name (the user id, else the e-mail), trimmed,
// in lower case, first 120 characters.
core::FailureCounter& login_failures();

// The caller's profile: id, name, e-mail, role and its label, sorted permissions,
// organisation and its name, the branches the user may work in, and the branch limit.
nlohmann::json profile(db::Session& session, const db::Row& user);

// The shop computer's PIN screen: the active users of its organisation who are limited to no
// branch or to its branch, by name; empty before set-up.
nlohmann::json pin_screen_users(db::Session& session);

// Signs in by `user_id` and `pin` (shop computer) or `email` and `password`; `caller` is
// the caller's address ("?" when unknown). Returns {"token", "user"}. Refuses 429 after too
// many failures of the address (8) or of the account (15) in 10 minutes, 401 otherwise; on
// the shop computer only users of its own organisation sign in. A failure counts against
// both; a success clears the account and, of the address's failures, those against this
// account only. A refusal past the limits costs one hash verification whether or not the
// account exists.
nlohmann::json login(db::Session& session, const nlohmann::json& body, const std::string& caller);

// Changes the signed-in user's password and/or PIN (`old`, `password`, `pin`) and commits.
// A body with neither a new password nor a new PIN is refused 400 before `old` is checked.
// `old` must match the password, or the PIN; a user with only a PIN must give the PIN. A
// wrong `old` counts against the user's account in the sign-in counter, and past its limit
// the change is refused 429.
void change_password(db::Session& session, db::Row& user, const nlohmann::json& body);

// Changes a password from the sign-in screen (`email`, `current`, `next`) and commits. Wrong
// credentials count against the caller address and the account, with the limits of sign-in.
void change_password_login(db::Session& session, const nlohmann::json& body,
                           const std::string& caller);

// {"mode", "version", "roles", "perms"}: the role and permission tables for the interface,
// in their order.
nlohmann::ordered_json auth_meta();

}  // namespace market::services
