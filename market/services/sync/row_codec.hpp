#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "market/db/value.hpp"

// The row object of sync traffic, both ways: what a synchronised row looks like on the wire
// and how a received one is checked against its table's declaration before it touches the
// database. Shared by the cloud (pushes) and the shop computer (pulls). Pure functions, safe
// from any thread.
namespace market::services {

// The longest text a `text` column takes from sync, in characters: it stays well inside the
// size PostgreSQL allows for an index entry, so an indexed column can always be stored.
inline constexpr std::size_t SYNC_TEXT_CHARS = 500;
// The longest `long text` value, and the longest JSON value written out, in bytes (room for
// a product picture as text).
inline constexpr std::size_t SYNC_LONG_BYTES = 1024 * 1024;

// A received row's values by column name, each already of its column's type.
using SyncFields = std::map<std::string, db::Value, std::less<>>;

// The row object of `row`: every column by name except `seq` (local to each database) and
// the table's secret columns, texts as strings, JSON columns nested, null as null.
nlohmann::json serialize(const db::Row& row);

// The outcome of reading a received row object.
struct DecodedRow {
  SyncFields fields;    // the columns it sets; unknown keys, `seq` and secrets left out
  std::string problem;  // why it cannot be stored, for the log; empty when it can
};

// Reads `row` (a JSON object) for `table`. A value is refused when its column could not hold
// it: the wrong JSON type (texts may also be sent as integers, booleans as 0 and 1), null in
// a column that does not allow it, a word outside the column's declared value set (but for
// the regulatory states, which take any word), a text longer than SYNC_TEXT_CHARS characters,
// or a long text or JSON value longer than SYNC_LONG_BYTES. The first refused column names
// the problem; the values do not appear in it.
DecodedRow decode_row(const db::Table& table, const nlohmann::json& row);

// The first required column of `table` that `fields` does not set to a value, or "" when a
// new row could be made from them.
std::string missing_required(const db::Table& table, const SyncFields& fields);

}  // namespace market::services
