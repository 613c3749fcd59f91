#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// The organisation's live branches, oldest first, each {id, name, city, district, devices}
// with `devices` its devices that are not revoked, oldest first, as {id, name, last_seen,
// app_version, paired (a token has been issued), pair_expires}.
nlohmann::json list_branches(Ctx& ctx);

// Adds a branch: needs `settings.manage` and the role owner or superadmin (else 400
// "Yalnızca işletme sahibi şube ekleyebilir"). The branch row (its own id as `branch_id`,
// `name` default "Yeni şube", the default settings) and its seeded warehouse and accounts are
// committed in one transaction. Returns {id}.
nlohmann::json add_branch(Ctx& ctx, const std::string& name, const std::string& city);

}  // namespace market::services
