/*
 * Sends local changes to the cloud in batches ordered by `seq`. `read_push_batch` merges the
 * changed rows of the synchronised tables and cuts them to size; `push_changes` posts the batch,
 * records refusals, absorbs the cloud's clock and only then commits the new cursor. The loop ends
 * on an empty batch or on one that was not cut.
 */
#include "market/services/sync/client_push.hpp"

#include <algorithm>
#include <string>

#include "market/core/time/hlc.hpp"
#include "market/db/kv.hpp"
#include "market/db/models/registry.hpp"
#include "market/log.hpp"
#include "market/services/sync/cursors.hpp"
#include "market/services/sync/limits.hpp"
#include "market/services/sync/row_codec.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// Room in the body for the envelope around the changes.
constexpr std::size_t ENVELOPE_BYTES = 64;

json change_of(const db::Row& row) {
  return {{"table", row.table().name()}, {"row", serialize(row)}};
}

// Accepts a field of any JSON type, so an odd reply can still be logged: the number 5 becomes "5".
std::string text_or_dump(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

void note_refusals(const json& reply, SyncState& state) {
  const auto rejected = reply.find("rejected");
  if (rejected == reply.end() || !rejected->is_array()) return;
  const auto log = logger("market.sync");
  for (const json& entry : *rejected) {
    if (!entry.is_object()) continue;
    const std::string reason = text_or_dump(entry.value("reason", json("")));
    // Stale means the cloud already holds a copy at least as new, so it is no refusal worth
    // reporting.
    if (reason == "stale") continue;
    log->warn("buluta kabul edilmedi: {}", entry.dump());
    state.add_refused(text_or_dump(entry.value("table", json(""))),
                      text_or_dump(entry.value("id", json(""))), reason);
  }
}

}  // namespace

PushBatch read_push_batch(db::Session& session) {
  session.begin_snapshot();
  const std::int64_t cursor = read_cursor(session, PUSH_CURSOR_KEY);
  std::vector<db::RowPtr> rows;
  for (const db::Table* table : db::models::sync_tables()) {
    // The limit per table loses nothing: the lowest PUSH_MAX rows overall are always among the
    // lowest PUSH_MAX of their own tables.
    for (db::RowPtr& row : session.query(*table)
                               .where("seq", db::Cmp::gt, cursor)
                               .order_by("seq")
                               .limit(static_cast<std::int64_t>(PUSH_MAX))
                               .all()) {
      rows.push_back(std::move(row));
    }
  }
  session.rollback();
  // Each table came sorted by itself; the batch needs one order across tables, because a single
  // cursor covers them all.
  std::sort(rows.begin(), rows.end(), [](const db::RowPtr& a, const db::RowPtr& b) {
    return a->integer("seq") < b->integer("seq");
  });
  PushBatch batch;
  std::size_t bytes = ENVELOPE_BYTES;
  for (const db::RowPtr& row : rows) {
    if (batch.changes.size() == PUSH_MAX) break;
    json change = change_of(*row);
    // The extra byte is for the comma between changes.
    const std::size_t size = change.dump().size() + 1;
    // The first row goes in whatever its size; otherwise a row above the limit would stop the push
    // at the same place each time.
    if (!batch.changes.empty() && bytes + size > PUSH_BODY_LIMIT) break;
    bytes += size;
    batch.changes.push_back(std::move(change));
    // Follows only rows really taken, so those cut off stay above the cursor.
    batch.last_seq = row->integer("seq");
  }
  // A count of exactly PUSH_MAX also counts as full, since the limit per table may have hidden
  // more rows. At worst the next read finds nothing and ends the loop.
  batch.full = batch.changes.size() < rows.size() || batch.changes.size() == PUSH_MAX;
  return batch;
}

std::int64_t push_changes(db::Database& db, const CloudLink& cloud, SyncState& state) {
  std::int64_t total = 0;
  for (;;) {
    PushBatch batch;
    {
      db::Session session(db);
      batch = read_push_batch(session);
    }
    const auto sent = static_cast<std::int64_t>(batch.changes.size());
    state.set_pending(sent);
    if (sent == 0) return total;
    // The changes are moved out here, so the count is taken beforehand; `last_seq` and `full`
    // remain usable.
    const json reply = cloud.post("/api/sync/push", {{"changes", std::move(batch.changes)}});
    note_refusals(reply, state);
    if (const auto hlc = reply.find("server_hlc"); hlc != reply.end() && hlc->is_string()) {
      core::hlc::clock().receive(hlc->get<std::string>());
    }
    {
      db::Session session(db);
      // Stored only after the cloud has answered. If the process ends before this commit, the
      // batch is sent again, and rows the cloud already took come back as stale.
      db::kv_set(session, PUSH_CURSOR_KEY, std::to_string(batch.last_seq));
      session.commit();
    }
    total += sent;
    state.set_pending(0);
    if (!batch.full) return total;
  }
}

}  // namespace market::services
