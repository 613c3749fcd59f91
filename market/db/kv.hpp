#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace market::db {

class Session;

// The value stored under `key` in `kv`, or `fallback` when there is no such row. Reads
// within the session's transaction; does not flush.
std::string kv_get(Session& session, std::string_view key, std::string_view fallback = "");

// The values stored under `keys`, read in one statement; keys without a row are absent.
std::map<std::string, std::string> kv_values(Session& session,
                                             const std::vector<std::string>& keys);

// Stores `value` under `key` (updating the row or adding it) in the session's write
// transaction; visible to other sessions once the session commits.
void kv_set(Session& session, std::string_view key, std::string_view value);

// Adds 1 to the counter stored as decimal text under `key` (absent or empty counts as 0) and
// returns the new value: read and advanced in one statement in the session's write
// transaction, so two operations never draw the same number, and a rolled-back operation
// draws none.
std::int64_t kv_next(Session& session, std::string_view key);

// The counter key of e-invoice numbers for a series prefix and a year. On the shop
// computer it is "efatura_no:{prefix}:{year}", as stored counters already use. The cloud
// serves many organisations from one `kv`, so there the key carries the organisation too,
// "efatura_no:{org_id}:{prefix}:{year}", and tenants sharing a prefix never share a counter.
std::string efatura_no_key(const Session& session, std::string_view org_id, std::string_view prefix,
                           int year);

}  // namespace market::db
