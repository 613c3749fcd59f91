#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::test {

// The till of TillTest with what returns and cancellations need: documents written straight
// into the database the way a purchase or an order writes them, the two undo endpoints, and
// the sums a story compares before and after.
class UndoTest : public TillTest {
 protected:
  // One line of a document written by `purchase` or `order`.
  struct Line {
    const db::Row* product;
    std::int64_t qty;    // thousandths
    std::int64_t total;  // kuruş, VAT included
    std::int64_t kdv;
  };

  // A purchase as receiving goods writes it: an `alis` document, its lines, a +qty `alis`
  // stock movement per line and, with a supplier, a ledger entry of −total.
  db::RowPtr purchase(const db::Row* supplier, const std::vector<Line>& lines);
  // An order or quote of `doc_type` with status `acik` and one line per entry (only product
  // and quantity count).
  db::RowPtr order(const std::string& doc_type, const db::Row& party,
                   const std::vector<Line>& lines);

  ApiReply give_back(const std::string& doc_id, const nlohmann::json& body,
                     const std::string& token);
  ApiReply give_back(const std::string& doc_id, const nlohmann::json& body) {
    return give_back(doc_id, body, owner);
  }
  ApiReply cancel(const std::string& doc_id, const std::string& reason, const std::string& token);
  ApiReply cancel(const std::string& doc_id, const std::string& reason) {
    return cancel(doc_id, reason, owner);
  }

  // The committed row of `table` with `id`.
  db::RowPtr stored(const db::Table& table, const std::string& id);
  // Balance of a party and of a cash account, summed over their live movements.
  std::int64_t balance(const db::Row& party);
  std::int64_t cash(const std::string& account_id);
  // (amount, returned) of the live instalments of `doc_id`, by number.
  std::vector<std::pair<std::int64_t, std::int64_t>> instalments(const std::string& doc_id);
  // The committed live rows of `table`, for comparing "nothing stored".
  std::int64_t live(const db::Table& table);
};

// {"line_id": line's id, "qty": qty} of the `index`th line of a document reply.
nlohmann::json back(const nlohmann::json& doc, std::size_t index, nlohmann::json qty);

}  // namespace market::test
