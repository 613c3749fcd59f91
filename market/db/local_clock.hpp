#pragma once

#include <string_view>

namespace market::db {

class Database;
class Session;

// The `kv` key of the last clock value this computer stamped a row with. The clock itself
// lives in memory; starting from this mark keeps new stamps above old ones after a restart
// with the wall clock set back (by less than the clock's 24-hour skew limit).
inline constexpr std::string_view HLC_LAST_KEY = "hlc_last";

// Stores `hlc` under HLC_LAST_KEY in the session's write transaction. Local mode only: on
// the cloud one shared row would serialise the writers of every organisation.
void record_clock_high_water(Session& session, std::string_view hlc);

// Local mode, once at start-up after `init_db` and before the sync client starts: gives the
// process-wide clock this computer's node name from `kv` key `hlc_node` (creating and
// committing "l" and 7 random lowercase hexadecimal digits on first start), and lets it
// absorb the stored high-water mark.
void init_local_clock(Database& db);
// The same for the process-wide database.
void init_local_clock();

}  // namespace market::db
