/*
 * Builds the rows of one cash sale in memory and returns them as a JSON array for a push; nothing
 * is written to a database. The document comes first, because the later rows carry its id, and the
 * total, date and warehouse are shared so that the rows agree with each other. Every row passes
 * through branch_row for its owner and clock value, then through change for its wire form.
 */
#include "bench/sync/load/sale_changes.hpp"

#include <string>

#include "market/core/time/local_time.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/sync/row_codec.hpp"

namespace market::bench {
namespace {

using nlohmann::json;

constexpr std::int64_t PRICE = 4250;  // kuruş, VAT included
constexpr std::int64_t VAT_RATE = 10;
constexpr std::int64_t QTY = 1000;  // one unit

// Ticks the clock once per row, so no two rows of a sale share a tick, and the rows are stamped in
// the order they are built.
db::RowPtr branch_row(const db::Table& table, const Till& till, core::hlc::Clock& clock) {
  db::RowPtr row = db::Row::create(table);
  row->set("org_id", till.org_id);
  row->set("branch_id", till.branch_id);
  row->set("hlc", clock.tick());
  return row;
}

json change(const db::RowPtr& row) {
  return {{"table", row->table().name()}, {"row", services::serialize(*row)}};
}

// Takes the VAT out of a price that already includes it, rounding down: 4250 * 10 / 110 gives 386,
// and the 12750 of three products gives 1159.
std::int64_t vat_of(std::int64_t gross) {
  return gross * VAT_RATE / (100 + VAT_RATE);
}

}  // namespace

json sale_changes(const Till& till, core::hlc::Clock& clock) {
  const std::string date = core::now_local();
  // One unit of each product is sold, so three products make 12750.
  const auto total = static_cast<std::int64_t>(till.product_ids.size()) * PRICE;
  json changes = json::array();

  db::RowPtr document = branch_row(db::models::documents(), till, clock);
  document->set("doc_type", "satis");
  // The offsets pick day, month and year from a date such as 2024-03-09, giving "S09032024-" and
  // then five characters of the document's id, which tell apart sales of the same day.
  document->set("no", "S" + date.substr(8, 2) + date.substr(5, 2) + date.substr(0, 4) + "-" +
                          document->id().substr(0, 5));
  document->set("date", date);
  document->set("warehouse_id", till.warehouse_id);
  document->set("user_name", "Kasiyer");
  document->set("gross", total);
  document->set("kdv", vat_of(total));
  document->set("total", total);
  document->set("paid", total);
  changes.push_back(change(document));

  std::int64_t sort = 0;
  for (const std::string& product : till.product_ids) {
    db::RowPtr line = branch_row(db::models::doc_lines(), till, clock);
    line->set("doc_id", document->id());
    line->set("product_id", product);
    line->set("name", "Ürün " + product.substr(0, 4));
    line->set("qty", QTY);
    line->set("price", PRICE);
    line->set("kdv_rate", VAT_RATE);
    line->set("kdv", vat_of(PRICE));
    line->set("total", PRICE);
    // Cost is 70 % of the price, 2975; the stock movement below uses the same figure.
    line->set("cost", PRICE * 7 / 10);
    line->set("sort", sort++);
    changes.push_back(change(line));

    db::RowPtr move = branch_row(db::models::stock_moves(), till, clock);
    move->set("product_id", product);
    move->set("warehouse_id", till.warehouse_id);
    // Negative because the goods leave the warehouse.
    move->set("qty", -QTY);
    move->set("kind", "satis");
    move->set("unit_cost", PRICE * 7 / 10);
    move->set("doc_id", document->id());
    move->set("date", date);
    move->set("user_name", "Kasiyer");
    changes.push_back(change(move));
  }

  db::RowPtr cash = branch_row(db::models::cash_moves(), till, clock);
  cash->set("account_id", till.cash_account_id);
  // Equals the document's paid amount, so the drawer takes in the whole sale.
  cash->set("amount", total);
  cash->set("kind", "satis");
  cash->set("method", "nakit");
  cash->set("date", date);
  cash->set("doc_id", document->id());
  cash->set("description", "Satış " + document->text("no"));
  cash->set("user_name", "Kasiyer");
  changes.push_back(change(cash));

  db::RowPtr audit = branch_row(db::models::audit_log(), till, clock);
  audit->set("user_name", "Kasiyer");
  audit->set("action", "satis");
  audit->set("entity", "documents");
  audit->set("entity_id", document->id());
  audit->set("detail", document->text("no"));
  changes.push_back(change(audit));
  return changes;
}

}  // namespace market::bench
