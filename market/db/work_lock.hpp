#pragma once

#include <string_view>

namespace market::db {

class Session;

// Makes the session's transaction the only one doing the work named `name` until it commits
// or rolls back. It starts the write transaction (on SQLite that alone admits one writer at a
// time, waiting up to 30 s) and on PostgreSQL also takes the transaction-scoped advisory lock
// on hashtext(name), waiting while another transaction holds it. What the session reads
// afterwards includes every commit of an earlier holder, so a check made after this call
// cannot be overtaken by another session doing the same work.
void lock_work(Session& session, std::string_view name);

}  // namespace market::db
