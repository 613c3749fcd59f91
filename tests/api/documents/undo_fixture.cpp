/*
 * Writes purchases and orders straight into the tables, calls the return and cancel endpoints, and
 * reads sums back for comparison. A test stores a document with `purchase` or `order`, passes its
 * id to `give_back` or `cancel`, and compares `balance`, `cash`, `instalments` or `live` from
 * before and after. The amounts are stored as given, so the caller must pass consistent ones. The
 * readers open a new session per call, so they see the committed state and not a row held from an
 * earlier read.
 */
#include "tests/api/documents/undo_fixture.hpp"

#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"

namespace market::test {

using nlohmann::json;
namespace models = db::models;

namespace {

// Soft-deleted rows are left out, so a movement that was withdrawn counts as nothing, and no
// matching row gives 0. There is no organisation filter: `value` has to be an id that is
// sufficient by itself.
std::int64_t sum_of(const db::Table& table, const char* column, const std::string& value) {
  db::Session session = db::SessionLocal();
  std::int64_t sum = 0;
  for (const auto& row : session.query(table).where(column, value).where("deleted", false).all()) {
    sum += row->integer("amount");
  }
  return sum;
}

}  // namespace

db::RowPtr UndoTest::purchase(const db::Row* supplier, const std::vector<Line>& lines) {
  // Line totals already include VAT, so `kdv` is the part inside `total` and is never added to it:
  // lines of 1000 (10 VAT) and 2000 (20 VAT) give total 3000 and kdv 30.
  std::int64_t total = 0, kdv = 0;
  for (const Line& line : lines) {
    total += line.total;
    kdv += line.kdv;
  }
  // The document goes in first because its lines, stock movements and ledger entry refer to its
  // id. Without a supplier `party_id` is null and the name is empty.
  const db::RowPtr doc =
      add(models::documents(), {{"doc_type", "alis"},
                                {"no", "IRS0811202600001"},
                                {"date", "2026-11-08T09:00:00"},
                                {"party_id", supplier ? json(supplier->id()) : json()},
                                {"party_name", supplier ? supplier->text("name") : ""},
                                {"warehouse_id", warehouse},
                                {"invoice_kind", "fatura"},
                                {"gross", total},
                                {"kdv", kdv},
                                {"total", total}});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    // Quantity is in thousandths, so the factor 1000 turns the line total into a price per whole
    // unit: 5000 kuruş for 2500 gives 2000. The division drops fractions (1000 for 3000 gives
    // 333), and `qty` must not be 0.
    const std::int64_t cost = line.total * 1000 / line.qty;
    add(models::doc_lines(), {{"doc_id", doc->id()},
                              {"product_id", line.product->id()},
                              {"name", line.product->text("name")},
                              {"qty", line.qty},
                              {"price", cost},
                              {"kdv_rate", line.product->integer("kdv_rate")},
                              {"kdv", line.kdv},
                              {"total", line.total},
                              {"cost", cost},
                              {"sort", static_cast<std::int64_t>(i)}});
    add(models::stock_moves(), {{"product_id", line.product->id()},
                                {"warehouse_id", warehouse},
                                {"qty", line.qty},
                                {"kind", "alis"},
                                {"unit_cost", cost},
                                {"doc_id", doc->id()},
                                {"date", "2026-11-08T09:00:00"}});
  }
  // A purchase without a supplier has no account to charge, so it leaves no ledger entry and moves
  // only stock.
  if (supplier) {
    add(models::ledger(), {{"party_id", supplier->id()},
                           {"amount", -total},
                           {"kind", "alis"},
                           {"date", "2026-11-08T09:00:00"},
                           {"doc_id", doc->id()},
                           {"description", "Alış IRS0811202600001"}});
  }
  return doc;
}

db::RowPtr UndoTest::order(const std::string& doc_type, const db::Row& party,
                           const std::vector<Line>& lines) {
  // An order touches neither stock nor the ledger, so any change in those sums afterwards comes
  // from what the test does next.
  const db::RowPtr doc = add(models::documents(), {{"doc_type", doc_type},
                                                   {"no", "SP0711202600001"},
                                                   {"date", "2026-11-07T15:00:00"},
                                                   {"party_id", party.id()},
                                                   {"party_name", party.text("name")},
                                                   {"status", "acik"}});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    add(models::doc_lines(), {{"doc_id", doc->id()},
                              {"product_id", lines[i].product->id()},
                              {"name", lines[i].product->text("name")},
                              {"qty", lines[i].qty},
                              {"sort", static_cast<std::int64_t>(i)}});
  }
  return doc;
}

ApiReply UndoTest::give_back(const std::string& doc_id, const json& body,
                             const std::string& token) {
  return api->post("/api/docs/" + doc_id + "/return", body, token);
}

ApiReply UndoTest::cancel(const std::string& doc_id, const std::string& reason,
                          const std::string& token) {
  return api->post("/api/docs/" + doc_id + "/cancel", {{"reason", reason}}, token);
}

db::RowPtr UndoTest::stored(const db::Table& table, const std::string& id) {
  db::Session session = db::SessionLocal();
  return session.get(table, id);
}

// A purchase counts negative here: after one of 5000 from a new supplier the balance is -5000, and
// undoing it in full has to bring it back to 0.
std::int64_t UndoTest::balance(const db::Row& party) {
  return sum_of(models::ledger(), "party_id", party.id());
}

std::int64_t UndoTest::cash(const std::string& account_id) {
  return sum_of(models::cash_moves(), "account_id", account_id);
}

std::vector<std::pair<std::int64_t, std::int64_t>> UndoTest::instalments(
    const std::string& doc_id) {
  db::Session session = db::SessionLocal();
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  // Sorted by `no`, so a test can compare the whole vector with a literal list.
  for (const auto& row : session.query(models::installments())
                             .where("doc_id", doc_id)
                             .where("deleted", false)
                             .order_by("no")
                             .all()) {
    out.emplace_back(row->integer("amount"), row->integer("returned"));
  }
  return out;
}

std::int64_t UndoTest::live(const db::Table& table) {
  db::Session session = db::SessionLocal();
  // Limited to the test's own organisation, so rows that a test adds for another one do not change
  // the count.
  return session.query(table).where("org_id", org).where("deleted", false).count();
}

// `doc` must be a full document reply with a line at `index`, because reading a missing element of
// a const json is undefined. `qty` is json and not an integer, so a test can also send a value of
// the wrong type.
json back(const json& doc, std::size_t index, json qty) {
  return {{"line_id", doc["lines"][index]["id"]}, {"qty", std::move(qty)}};
}

}  // namespace market::test
