#include "market/services/sync/pull.hpp"

#include <algorithm>
#include <vector>

#include "market/core/time/hlc.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/models/service.hpp"
#include "market/services/sync/limits.hpp"
#include "market/services/sync/row_codec.hpp"

namespace market::services {
namespace {

using nlohmann::json;

constexpr std::int64_t COMMANDS_A_PULL = 20;

// Up to PAGE + 1 rows of each table above the cursor, so that one more row than a page
// tells, exactly, whether anything remains.
std::vector<db::RowPtr> visible_rows(db::Session& session, const db::Row& device,
                                     std::int64_t cursor) {
  std::vector<db::RowPtr> rows;
  for (const db::Table* table : db::models::sync_tables()) {
    db::Query query = session.query(*table);
    query.where("org_id", device.text("org_id")).where("seq", db::Cmp::gt, cursor);
    if (!db::models::is_org_shared(table->name())) {
      query.where("branch_id", device.text("branch_id"));
    }
    for (db::RowPtr& row : query.order_by("seq").limit(PAGE + 1).all()) {
      rows.push_back(std::move(row));
    }
  }
  std::sort(rows.begin(), rows.end(), [](const db::RowPtr& a, const db::RowPtr& b) {
    return a->integer("seq") < b->integer("seq");
  });
  return rows;
}

json waiting_commands(db::Session& session, const db::Row& device) {
  json out = json::array();
  for (const db::RowPtr& command : session.query(db::models::device_commands())
                                       .where("org_id", device.text("org_id"))
                                       .where("device_id", device.id())
                                       .where("status", "bekliyor")
                                       .order_by("created_at")
                                       .limit(COMMANDS_A_PULL)
                                       .all()) {
    out.push_back({{"id", command->id()},
                   {"type", command->text("type")},
                   {"payload", command->json("payload")}});
  }
  return out;
}

}  // namespace

json server_pull(db::Session& session, const db::Row& device, std::int64_t cursor) {
  session.commit();
  session.begin_snapshot();
  const std::vector<db::RowPtr> rows = visible_rows(session, device, cursor);
  const std::size_t taken = std::min(rows.size(), PAGE);
  json changes = json::array();
  for (std::size_t i = 0; i < taken; ++i) {
    changes.push_back({{"table", rows[i]->table().name()}, {"row", serialize(*rows[i])}});
  }
  json commands = waiting_commands(session, device);
  session.rollback();
  return {{"changes", std::move(changes)},
          {"cursor", taken == 0 ? cursor : rows[taken - 1]->integer("seq")},
          {"has_more", rows.size() > taken},
          {"server_hlc", core::hlc::clock().tick()},
          {"commands", std::move(commands)}};
}

}  // namespace market::services
