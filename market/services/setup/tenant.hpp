#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/db/session.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The settings object every new branch starts with (a fresh copy each time).
nlohmann::json default_branch_settings();

struct NewOrg {
  std::string name;
  std::string branch_name;
  std::string owner_name;
  std::optional<std::string> owner_email;
  std::optional<std::string> owner_password;
  std::optional<std::string> owner_pin;
  std::optional<std::string> org_id;                        // use this id instead of a new one
  std::optional<std::string> branch_id;                     // likewise for the branch
  nlohmann::json branch_fields = nlohmann::json::object();  // extra columns of the branch row
  nlohmann::json org_fields = nlohmann::json::object();     // extra columns of the organisation
};

struct CreatedOrg {
  std::string org_id;
  std::string branch_id;
  std::string owner_id;
};

// Adds a new business to `session` without committing: the organisation (written out at
// once), its branch with the default settings, the branch's warehouse and accounts, the
// standard categories and income/expense headings, and the owner. All synchronised rows are
// stamped in one flush, in the order added. A value a column does not take throws
// core::BizError and leaves the session's transaction to be rolled back.
CreatedOrg add_org(db::Session& session, const NewOrg& org);

// `add_org`, then commit.
CreatedOrg create_org(db::Session& session, const NewOrg& org);

// Adds the new branch's main warehouse and its cash, bank and card accounts, in this order,
// to the context's branch. Does not commit.
void seed_branch(Ctx& ctx);

// Makes sure the operator account for `email` exists (created with `password`, committed);
// does nothing when either is empty or the account exists (its password is left alone).
void ensure_superadmin(db::Session& session, const std::string& email, const std::string& password);

// The shop computer's first set-up from the set-up screen's body (`name`, `owner_name`, `pin`,
// optional `email`): refusals are core::BizError with the screen's texts. The new business
// and the computer's `org_id` and `branch_id` in `kv` are committed together, so a power
// cut can never leave a business that the computer does not know it has. The "already set
// up" check runs under the write lock in that same transaction, so of simultaneous set-ups
// one succeeds and the others are refused "Kurulum zaten yapılmış".
CreatedOrg local_setup(db::Session& session, const nlohmann::json& body);

}  // namespace market::services
