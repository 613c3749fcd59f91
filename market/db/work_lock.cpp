/*
 * Opens the write transaction before taking the advisory lock, since that lock lasts only as long
 * as its transaction.
 */
#include "market/db/work_lock.hpp"

#include "market/db/session.hpp"

namespace market::db {

void lock_work(Session& session, std::string_view name) {
  session.begin_write();
  const std::string_view lock = session.dialect().advisory_lock_sql();
  if (!lock.empty()) session.execute(lock, {Value(name)});
}

}  // namespace market::db
