/*
 * Reads the synchronised tables of a database into a map keyed by table and id, and compares two
 * such maps. The cloud's map is first cut down to what one computer may see, then matched with
 * that computer's own map in both directions. The rows are compared as the JSON that sync
 * produces, so a difference means that the two sides would send different content.
 */
#include "tests/reliability/sync/row_copies.hpp"

#include <gtest/gtest.h>

#include "market/db/models/registry.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/row_codec.hpp"

namespace market::test {
namespace {

using nlohmann::json;

// Every difference is reported, but only this many in full.
constexpr int SHOWN = 25;

std::string text_of(const json& row, const char* column) {
  const auto it = row.find(column);
  // A missing or null column reads as the empty string, so callers need no check of their own.
  return it == row.end() || !it->is_string() ? "" : it->get<std::string>();
}

std::string differing_columns(const std::string& table, const json& shop, const json& cloud) {
  std::string out;
  for (const auto& [column, value] : cloud.items()) {
    // A column that the computer's row lacks counts as null, and so equals a null on the cloud.
    const json mine = shop.value(column, json());
    if (mine == value) continue;
    out += " " + column;
    if (table != "users") out += " (shop " + mine.dump() + ", cloud " + value.dump() + ")";
  }
  return out;
}

}  // namespace

RowCopies read_row_copies(db::Database& database) {
  db::Session session(database);
  RowCopies out;
  for (const db::Table* table : db::models::sync_tables()) {
    for (const db::RowPtr& row : session.query(*table).all()) {
      out.emplace(std::make_pair(table->name(), row->id()), services::serialize(*row));
    }
  }
  return out;
}

RowCopies visible_to(const RowCopies& cloud, const std::string& org, const std::string& branch) {
  RowCopies out;
  for (const auto& [key, row] : cloud) {
    if (text_of(row, "org_id") != org) continue;
    // Rows of shared tables need only the right organisation. In other tables a row without a
    // branch reads as "" and so matches no named branch.
    if (!db::models::is_org_shared(key.first) && text_of(row, "branch_id") != branch) continue;
    out.emplace(key, row);
  }
  return out;
}

void expect_same_copies(const std::string& computer, const RowCopies& shop,
                        const RowCopies& visible) {
  int differences = 0;
  const auto report = [&](const std::pair<std::string, std::string>& key, const std::string& what) {
    // Counts past the limit as well, which the closing message needs: 30 differences give 25 full
    // reports and "5 further".
    if (++differences <= SHOWN) {
      ADD_FAILURE() << computer << ": " << key.first << " " << key.second << " " << what;
    }
  };
  for (const auto& [key, cloud_row] : visible) {
    const auto mine = shop.find(key);
    if (mine == shop.end()) {
      report(key, "is on the cloud but not on the computer");
    } else if (mine->second != cloud_row) {
      // The clocks are compared as text, which relies on their strings sorting in clock order. A
      // row without one counts as the oldest.
      const std::string shop_hlc = text_of(mine->second, "hlc");
      const std::string cloud_hlc = text_of(cloud_row, "hlc");
      const std::string newer = shop_hlc > cloud_hlc    ? "the computer's copy is newer"
                                : shop_hlc == cloud_hlc ? "same clock, other content"
                                                        : "the computer's copy is older";
      report(key, newer + ":" + differing_columns(key.first, mine->second, cloud_row));
    }
  }
  // Finds what the first loop cannot: keys that exist on the computer alone.
  for (const auto& [key, row] : shop) {
    if (!visible.contains(key)) report(key, "is on the computer but not (visible) on the cloud");
  }
  if (differences > SHOWN) {
    ADD_FAILURE() << computer << ": " << differences - SHOWN << " further differing rows";
  }
}

}  // namespace market::test
