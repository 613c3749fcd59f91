/*
 * Brings cloud changes into the local database page by page. `pull_changes` reads the cursor,
 * fetches a page with no session open, and hands its changes to `apply_pulled`, which decodes
 * them, loads the stored rows they touch and applies them one by one. The rows and the cursor
 * share a transaction, so the cursor cannot run ahead of the data it stands for.
 */
#include "market/services/sync/client_pull.hpp"

#include <string>
#include <vector>

#include "market/core/time/hlc.hpp"
#include "market/db/kv.hpp"
#include "market/db/models/registry.hpp"
#include "market/log.hpp"
#include "market/services/sync/apply_row.hpp"
#include "market/services/sync/cursors.hpp"
#include "market/services/sync/row_codec.hpp"
#include "market/services/sync/stored_rows.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// One change after reading. A null `table` marks a change that could not be used at all;
// `decoded.problem` tells of a known table whose values did not fit.
struct Received {
  const db::Table* table = nullptr;
  std::string id;
  DecodedRow decoded;
};

// Checks the shape step by step and returns early with `table` still null, so a malformed change
// never throws away the rest of the page.
Received read(const json& change) {
  Received in;
  if (!change.is_object()) return in;
  const json& table = change.value("table", json());
  const auto row = change.find("row");
  if (!table.is_string() || row == change.end() || !row->is_object()) return in;
  const db::Table* found = db::models::find_table(table.get<std::string>());
  if (!found || !found->synced()) return in;
  const json& id = row->value("id", json());
  if (!id.is_string() || id.get_ref<const std::string&>().empty()) return in;
  in.table = found;
  in.id = id.get<std::string>();
  in.decoded = decode_row(*found, *row);
  return in;
}

std::string hlc_of(const SyncFields& fields) {
  const auto it = fields.find("hlc");
  return it == fields.end() || it->second.kind() != db::ValueKind::text ? "" : it->second.as_text();
}

// Anything but an integer yields `fallback`, which leaves the pull cursor where it was.
std::int64_t cursor_value(const json& value, std::int64_t fallback) {
  return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

}  // namespace

std::int64_t apply_pulled(db::Session& session, const json& changes) {
  std::vector<Received> received;
  if (changes.is_array()) {
    // Unusable changes are kept in the list too, so that the loop below can log them.
    for (const json& change : changes) received.push_back(read(change));
  }
  // Stays set until the function returns and so covers the flush at the end, which must keep the
  // received `hlc` and `updated_at`.
  db::ScopedFlag applying(session, "sync_apply");
  StoredRows stored;
  for (const Received& in : received) {
    // All wanted rows are registered before one `load`, so the loop below needs no lookup of its
    // own for each change.
    if (in.table) stored.want(*in.table, in.id);
  }
  stored.load(session);
  const auto log = logger("market.sync");
  std::int64_t applied = 0;
  for (Received& in : received) {
    if (!in.table || !in.decoded.problem.empty()) {
      log->warn("buluttan gelen satır alınmadı: {} {}: {}", in.table ? in.table->name() : "?",
                in.id, in.decoded.problem.empty() ? "biçim" : in.decoded.problem);
      continue;
    }
    // A reference into `stored`: `apply_row` leaves a new row in it, so a later change with the
    // same id in this page meets that row instead of inserting a second one.
    db::RowPtr& row = stored.at(*in.table, in.id);
    if (!row) {
      const std::string missing = missing_required(*in.table, in.decoded.fields);
      if (!missing.empty()) {
        log->warn("buluttan gelen satır alınmadı: {} {}: zorunlu sütun yok: {}", in.table->name(),
                  in.id, missing);
        continue;
      }
    }
    if (apply_row(session, *in.table, in.decoded.fields, row) == Applied::stale) continue;
    // Only applied rows reach the clock; skipped and stale ones have already left the loop.
    core::hlc::clock().receive(hlc_of(in.decoded.fields));
    ++applied;
  }
  session.flush();
  return applied;
}

PullResult pull_changes(db::Database& db, const CloudLink& cloud) {
  PullResult result;
  for (;;) {
    std::int64_t cursor = 0;
    {
      // This session closes before the request, so none is held open while waiting for the
      // network.
      db::Session session(db);
      cursor = read_cursor(session, PULL_CURSOR_KEY);
    }
    const json page = cloud.get("/api/sync/pull?cursor=" + std::to_string(cursor));
    const json& commands = page.value("commands", json::array());
    // A later page without commands does not erase those of an earlier page.
    if (commands.is_array() && !commands.empty()) result.commands = commands;
    const json& changes = page.value("changes", json::array());
    {
      db::Session session(db);
      session.begin_write();
      apply_pulled(session, changes);
      db::kv_set(session, PULL_CURSOR_KEY,
                 std::to_string(cursor_value(page.value("cursor", json()), cursor)));
      session.commit();
    }
    // Counts the changes received, not those applied: a page of 200 with 10 stale rows adds 200.
    result.pulled += changes.is_array() ? static_cast<std::int64_t>(changes.size()) : 0;
    if (!page.value("has_more", false)) return result;
  }
}

}  // namespace market::services
