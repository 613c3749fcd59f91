#pragma once

#include <vector>

#include "market/db/row.hpp"

namespace market::db {

class Session;

// Stamps the synchronised rows of one flush, in place, by the rules in session.hpp. The
// session's write transaction must be open. `rows` holds the new rows in add order, then
// the really changed rows; none may be unchanged. Called only by Session::flush.
void stamp(Session& session, const std::vector<Row*>& rows);

}  // namespace market::db
