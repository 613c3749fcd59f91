/*
 * Proves that a database still holds what the server confirmed. Each write answered with 200 is
 * followed at once by a read of its document's rows, kept as sorted JSON text. A later check reads
 * all documents in the same form, compares them with the kept ones and strikes out the matches, so
 * whatever is left over was never confirmed. That check also compares stock with the movements
 * behind it and looks for repeated document numbers. Both sides must be built in the same way,
 * since they are compared as plain maps of strings.
 */
#include "tests/reliability/storage_proof.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "market/db/models/registry.hpp"
#include "market/db/session.hpp"
#include "market/db/stock_lot_sums.hpp"
#include "market/services/common/context.hpp"
#include "market/services/common/movement_sums.hpp"

namespace market::test {
namespace {

namespace models = db::models;

bool has_doc_id(const db::Table& table) {
  const auto& columns = table.columns();
  return std::any_of(columns.begin(), columns.end(),
                     [](const db::Column& c) { return c.name == "doc_id"; });
}

// The tables whose rows belong to a document.
const std::vector<const db::Table*>& document_tables() {
  // Filled on the first call and reused by later ones, because the list is needed for each
  // document read.
  static const std::vector<const db::Table*> tables = [] {
    std::vector<const db::Table*> out;
    for (const db::Table* table : models::all_tables()) {
      if (has_doc_id(*table)) out.push_back(table);
    }
    return out;
  }();
  return tables;
}

// Every stored document's rows, by document id.
std::map<std::string, DocumentRows> stored_documents(db::Session& session) {
  std::map<std::string, DocumentRows> out;
  for (const db::RowPtr& document : session.query(models::documents()).all()) {
    out[document->id()]["documents"].push_back(document->to_json().dump());
  }
  for (const db::Table* table : document_tables()) {
    for (const db::RowPtr& row : session.query(*table).all()) {
      // A row with a null doc_id belongs to no document and takes no part in the proof.
      if (row->is_null("doc_id")) continue;
      // Creates the entry for this id even when no `documents` row was read for it. expect_sound()
      // relies on that to find rows whose document is missing.
      out[row->text("doc_id")][table->name()].push_back(row->to_json().dump());
    }
  }
  for (auto& [id, rows] : out) {
    // The queries ask for no order, so without sorting the same rows could compare as different.
    for (auto& [table, texts] : rows) std::sort(texts.begin(), texts.end());
  }
  return out;
}

// Gives for one document what stored_documents() gives for all: the same table keys, the same JSON
// text, the same sorting. A change to one must be made to the other, or unchanged documents would
// be reported as changed. A table without rows gets no key in either.
DocumentRows rows_of_document(db::Session& session, const std::string& doc_id) {
  DocumentRows out;
  if (db::RowPtr document = session.get(models::documents(), doc_id)) {
    out["documents"].push_back(document->to_json().dump());
  }
  for (const db::Table* table : document_tables()) {
    for (const db::RowPtr& row : session.query(*table).where("doc_id", doc_id).all()) {
      out[table->name()].push_back(row->to_json().dump());
    }
  }
  for (auto& [table, texts] : out) std::sort(texts.begin(), texts.end());
  return out;
}

// Counts the rows per table and leaves out `documents`, which a WriteRequest does not list. A
// table without rows is absent here, so a request must leave it out too: an entry with the value 0
// would not compare equal.
std::map<std::string, std::size_t> shape_of(const DocumentRows& rows) {
  std::map<std::string, std::size_t> out;
  for (const auto& [table, texts] : rows) {
    if (table != "documents") out[table] = texts.size();
  }
  return out;
}

void expect_file_sound(db::Session& session) {
  const db::ResultSet check = session.select("PRAGMA integrity_check");
  // SQLite answers one row reading "ok" when it finds no problem. The fatal check comes first
  // because the next line indexes that row.
  ASSERT_EQ(check.rows.size(), 1u);
  EXPECT_EQ(check.rows[0][0].as_text(), "ok");
}

using LotKey =
    std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>;

// `sql` must select the six key columns in the order product, warehouse, organisation, branch,
// lot, skt, and the quantity as the seventh.
std::map<LotKey, std::int64_t> lot_sums(db::Session& session, const std::string& sql) {
  std::map<LotKey, std::int64_t> out;
  for (const auto& r : session.select(sql).rows) {
    const std::int64_t qty = r[6].as_int();
    // Dropped for both queries, so a used-up lot compares equal whether it is kept as a zero row
    // or not at all.
    if (qty == 0) continue;
    out[{r[0].as_text(), r[1].as_text(), r[2].as_text(), r[3].as_text(), r[4].as_text(),
         r[5].as_text()}] = qty;
  }
  return out;
}

void expect_stock_follows_movements(db::Session& session) {
  // COALESCE turns a null branch, lot or skt into the empty string, so that such movements form
  // one group with a key of plain text.
  const auto moved = lot_sums(
      session,
      "SELECT product_id, warehouse_id, org_id, COALESCE(branch_id, ''), COALESCE(lot, ''), "
      "COALESCE(skt, ''), SUM(qty) FROM stock_moves WHERE deleted = 0 "
      "GROUP BY 1, 2, 3, 4, 5, 6");
  const auto kept = lot_sums(session,
                             "SELECT product_id, warehouse_id, org_id, branch_id, lot, "
                             "skt, qty FROM " +
                                 std::string(db::STOCK_LOT_SUMS));
  EXPECT_EQ(kept, moved) << "the per-lot sums differ from the movements";

  std::map<std::string, std::map<std::string, std::int64_t>> per_org;
  // Adds up warehouses, branches and lots to one figure per organisation and product: lots of 5
  // and -2 become a stock of 3.
  for (const auto& [key, qty] : moved) per_org[std::get<2>(key)][std::get<0>(key)] += qty;
  for (auto& [org, stock] : per_org) {
    services::Ctx ctx{session, org, std::nullopt, std::nullopt, "", "owner", {}};
    std::map<std::string, std::int64_t> read = services::stock_map(ctx);
    std::erase_if(read, [](const auto& entry) { return entry.second == 0; });
    // Lots of 4 and -4 both passed the zero filter in lot_sums() but cancel out here, so zeros
    // have to be removed again, on both sides.
    std::erase_if(stock, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(read, stock) << "stock as read differs from its movements";
  }
}

void expect_numbers_unique(db::Session& session) {
  const db::ResultSet repeated = session.select(
      "SELECT no, COUNT(*) FROM documents GROUP BY org_id, branch_id, no HAVING COUNT(*) > 1");
  for (const auto& row : repeated.rows) {
    ADD_FAILURE() << "document number " << row[0].as_text() << " stored " << row[1].as_int()
                  << " times";
  }
}

}  // namespace

ApiReply AcknowledgedWrites::send(const ApiClient& api, const std::string& token,
                                  const WriteRequest& request) {
  // The counter moves on even when the write is then refused, so no two calls on this object share
  // a key.
  const std::string key = "yuk-" + std::to_string(next_key_++);
  ApiReply reply = api.post(request.path, request.body, token, {{"Idempotency-Key", key}});
  if (reply.status != 200) return reply;
  const std::string id = reply.body.value("id", "");
  db::Session session = db::SessionLocal();
  documents_[id] = {request.rows, rows_of_document(session, id)};
  return reply;
}

void AcknowledgedWrites::expect_sound(const std::optional<WriteRequest>& unanswered) {
  db::Session session = db::SessionLocal();
  expect_file_sound(session);
  expect_stock_follows_movements(session);
  expect_numbers_unique(session);

  std::map<std::string, DocumentRows> stored = stored_documents(session);
  for (const auto& [id, acknowledged] : documents_) {
    auto found = stored.find(id);
    if (found == stored.end()) {
      ADD_FAILURE() << "acknowledged document " << id << " is lost";
      continue;
    }
    EXPECT_EQ(found->second, acknowledged.rows) << "acknowledged document " << id << " changed";
    EXPECT_EQ(shape_of(acknowledged.rows), acknowledged.expected)
        << "acknowledged document " << id << " was not whole when acknowledged";
    // Once the loop is done, `stored` holds just the documents that nobody acknowledged.
    stored.erase(found);
  }
  for (const auto& [id, rows] : stored) {
    if (!rows.contains("documents")) {
      ADD_FAILURE() << "rows of document " << id << " stored without their document";
    } else if (!unanswered) {
      ADD_FAILURE() << "document " << id << " stored though nothing was cut off";
    } else {
      EXPECT_EQ(shape_of(rows), unanswered->rows) << "the cut-off document " << id << " is half";
    }
  }
  // At most one write can be waiting for its reply when the server is cut off, so more than one
  // leftover is a failure even if each is whole.
  EXPECT_LE(stored.size(), 1u) << "more documents stored than writes were cut off";
  for (auto& [id, rows] : stored) {
    // Without this, the next call would report the same document as unacknowledged. The request's
    // row counts become the expected ones, and the rows found now are what later calls compare
    // with.
    if (unanswered) documents_[id] = {unanswered->rows, std::move(rows)};
  }
}

}  // namespace market::test
