#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace market::test {

// POSTs `body` as JSON to `path`, with the access token when one is given, and returns the
// reply's body; throws std::runtime_error when no reply comes or its status is not 200.
nlohmann::json post_ok(httplib::Client& client, const std::string& path, const nlohmann::json& body,
                       const std::string& token);

// A shop to sell from under load, set up through the API: a lot-tracked product received in
// a small early lot and a large late one, a product without lots, and a customer who buys on
// credit.
struct SellingShop {
  static constexpr std::int64_t LOT_PRICE = 1500;
  static constexpr std::int64_t PLAIN_PRICE = 1000;
  static constexpr std::int64_t CASH = 1000;       // the cash part of every sale
  static constexpr std::int64_t LOT_QTY_SOLD = 2;  // of the lot product, in every sale
  // Odd, so that one sale takes the last unit of the early lot and one of the late.
  static constexpr std::int64_t EARLY_LOT_QTY = 21;
  static constexpr std::int64_t LATE_LOT_QTY = 100000;
  static constexpr std::int64_t PLAIN_QTY = 1000000;

  std::string lot_product;
  std::string plain_product;
  std::string customer;

  // Creates the products, the customer and a supplier, and receives the stock, as a user of
  // `token` who may.
  void stock_up(httplib::Client& client, const std::string& token);
  // LOT_QTY_SOLD of the lot product and `plain_qty` of the other, paid CASH in cash and the rest
  // on the customer's account.
  nlohmann::json basket(int plain_qty) const;
};

// One sale as a till sends it: its Idempotency-Key, its body and, once a reply came, that
// reply.
struct Sale {
  std::string key;
  nlohmann::json body;
  nlohmann::json receipt;
};

// POST /api/sales of `sale` with its key; the result as it came (none when no reply came).
httplib::Result send_sale(httplib::Client& client, const std::string& token, const Sale& sale);

// Rows read from the program's database, each cell as text ("" for null); "?" placeholders
// are bound to `params` in order.
class StoredRows {
 public:
  virtual ~StoredRows() = default;
  virtual std::vector<std::vector<std::string>> rows(
      const std::string& sql, const std::vector<std::string>& params = {}) const = 0;
  // The first cell of the first row as a number; 0 when there is none or it is null.
  std::int64_t number(const std::string& sql, const std::vector<std::string>& params = {}) const;
};

// Expects `sale`, acknowledged with its receipt, stored whole: the document as acknowledged,
// its lines with the quantities asked for, one stock movement per lot taken, its payments and its
// credit on the customer's account.
void expect_stored_whole(const StoredRows& stored, const Sale& sale);

// Expects each sale of `sales` (all acknowledged) stored whole and once and to be the only
// sale documents, no document number twice, each product's stock to be what was received less
// what these sales took, and the lot sums the database keeps to agree with the movements.
void expect_sold_exactly(const StoredRows& stored, const SellingShop& shop,
                         const std::vector<Sale>& sales);

}  // namespace market::test
