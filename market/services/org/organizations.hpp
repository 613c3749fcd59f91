#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "market/db/session.hpp"
#include "market/services/setup/tenant.hpp"

// The operator's view of the organisations on the cloud. The callers have checked that the
// caller is the operator.
namespace market::services {

// Every organisation, newest first: its columns plus `branches` (live branches), `devices`
// (device rows not revoked, waiting codes included), `last_seen` (the latest of all its
// devices, revoked ones included; null for none) and `sales` (its "satis" documents of every
// state, deleted ones included).
nlohmann::json list_orgs(db::Session& session);

// Creates a business for the operator through the tenant creation and commits it. `name`,
// `owner_email` and `owner_password` must not be empty: "Firma adı, sahibin e-postası ve
// şifresi zorunlu"; the e-mail (trimmed, lower case) must be no user's: "Bu e-posta zaten
// kayıtlı". Returns {org_id, branch_id, owner_id}.
nlohmann::json create_org_for_operator(db::Session& session, const NewOrg& org);

// Stores every key of `name`, `legal_name`, `tax_office`, `tax_no`, `phone`, `email`, `notes`
// present in `body` (null and empty as the empty text) on organisation `org_id` and commits;
// an unknown organisation is 404. Returns the organisation's columns.
nlohmann::json edit_org(db::Session& session, const std::string& org_id,
                        const nlohmann::json& body);

}  // namespace market::services
