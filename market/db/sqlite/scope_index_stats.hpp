#pragma once

namespace market::db {

class Session;

// A shop computer's database holds one organisation and nearly always one branch, so an
// index of `org_id` or `branch_id` alone, or of both, narrows nothing, and one of them followed
// by `seq` narrows only by the sequence. SQLite's planner, having no statistics, guesses that
// any index equality picks out ten rows and may read a whole table through such an index
// instead of the index that does narrow (a document's lines read through the organisation's
// index read every line of the shop). This writes the `sqlite_stat1` rows that say so for those
// indexes; every other index, those that lead with these columns and go on with others, keeps
// the planner's defaults. The rows depend only on the schema, so a start does not grow with the
// shop's data, and a second start writes nothing. SQLite only; runs in the session's write
// transaction. Part of `init_db`.
void state_scope_index_stats(Session& session);

}  // namespace market::db
