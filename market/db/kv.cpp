/*
 * Reads and writes single text values in the `kv` table through the caller's session. kv_get is a
 * kv_values call with one key, kv_set runs an upsert, and kv_next advances a counter inside the
 * database itself; efatura_no_key only builds the text of a key. None of them commits, so a write
 * lasts only if the caller commits.
 */
#include "market/db/kv.hpp"

#include <string>

#include "market/db/models/service.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"

namespace market::db {

std::map<std::string, std::string> kv_values(Session& session,
                                             const std::vector<std::string>& keys) {
  std::map<std::string, std::string> out;
  // An empty list would leave the statement without text, so nothing is sent.
  if (keys.empty()) return out;
  // One lookup of the key index per key: SQLite would build a temporary index of an IN list
  // first.
  const std::string one =
      "SELECT \"key\", \"value\" FROM " + quote_ident(models::kv().name()) + " WHERE \"key\" = ?";
  std::string sql;
  Params params;
  for (const std::string& key : keys) {
    // Two keys give two selects joined by one UNION ALL. Each pass adds one placeholder and one
    // parameter, which keeps their order equal.
    sql += sql.empty() ? one : " UNION ALL " + one;
    params.emplace_back(key);
  }
  const ResultSet result = session.select(sql, params);
  for (const auto& row : result.rows) {
    // A value that is not text is skipped, so kv_get answers it with the fallback; a stored empty
    // text is returned as it is.
    if (row[1].kind() == ValueKind::text) out[row[0].as_text()] = row[1].as_text();
  }
  return out;
}

std::string kv_get(Session& session, std::string_view key, std::string_view fallback) {
  const std::string wanted(key);
  const std::map<std::string, std::string> found = kv_values(session, {wanted});
  const auto it = found.find(wanted);
  return it == found.end() ? std::string(fallback) : it->second;
}

void kv_set(Session& session, std::string_view key, std::string_view value) {
  session.execute(upsert_sql(models::kv()), {Value(key), Value(value)});
}

std::int64_t kv_next(Session& session, std::string_view key) {
  const std::string table = quote_ident(models::kv().name());
  const std::string stored = table + ".\"value\"";
  // The counter is text, so it is cast to a number and back: '9' becomes '10', and '' counts as 0
  // and becomes '1'.
  const std::string next = "CAST(CASE WHEN " + stored + " = '' THEN 0 ELSE CAST(" + stored +
                           " AS BIGINT) END + 1 AS TEXT)";
  const ResultSet result = session.execute(
      "INSERT INTO " + table + " (\"key\", \"value\") VALUES (?, '1') " +
          "ON CONFLICT (\"key\") DO UPDATE SET \"value\" = " + next + " RETURNING \"value\"",
      {Value(key)});
  return std::stoll(result.scalar().as_text());
}

std::string efatura_no_key(const Session& session, std::string_view org_id, std::string_view prefix,
                           int year) {
  std::string key = "efatura_no:";
  if (session.database().cloud()) key += std::string(org_id) + ":";
  return key + std::string(prefix) + ":" + std::to_string(year);
}

}  // namespace market::db
