#pragma once

#include <set>
#include <string>

#include "market/db/row.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/row_codec.hpp"

namespace market::services {

// What a shop computer may do to a `users` row it pushes, applied to `fields` in place.
// `stored` is the stored user with that id (of any organisation) or nullptr; `org_id` the
// device's organisation; `emails_taken` the e-mails already given to new users of the same
// push (grown here).
//  - a new user may not be an owner: returns false;
//  - a new user whose non-empty e-mail some user (any organisation, deleted or not) or an
//    earlier new user of the push has gets a null e-mail;
//  - a stored user of the organisation keeps its e-mail; an owner also keeps its role,
//    `extra_perms`, `active`, `deleted` and `branch_id`; anyone else who is sent as an owner
//    keeps the stored role.
// Returns true when the row may go on to be applied.
bool adjust_user(db::Session& session, const std::string& org_id, SyncFields& fields,
                 const db::Row* stored, std::set<std::string, std::less<>>& emails_taken);

}  // namespace market::services
