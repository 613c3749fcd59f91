#include "tests/reliability/selling_shop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace market::test {
namespace {

using nlohmann::json;

httplib::Headers bearer(const std::string& token) {
  if (token.empty()) return {};
  return {{"Authorization", "Bearer " + token}};
}

std::int64_t sum_of(const json& items, const char* field) {
  std::int64_t total = 0;
  for (const json& item : items) total += item[field].get<std::int64_t>();
  return total;
}

// The stock movements a line's lots make: one a lot named in its "lot" ("A,B" took two).
std::int64_t lot_pieces(const json& lines) {
  std::int64_t pieces = 0;
  for (const json& line : lines) {
    const std::string lot = line.value("lot", "");
    pieces += 1 + std::count(lot.begin(), lot.end(), ',');
  }
  return pieces;
}

}  // namespace

json post_ok(httplib::Client& client, const std::string& path, const json& body,
             const std::string& token) {
  const auto reply = client.Post(path, bearer(token), body.dump(), "application/json");
  if (!reply) throw std::runtime_error(path + ": no reply");
  if (reply->status != 200) {
    throw std::runtime_error(path + ": " + std::to_string(reply->status) + " " + reply->body);
  }
  return json::parse(reply->body);
}

void SellingShop::stock_up(httplib::Client& client, const std::string& token) {
  lot_product =
      post_ok(client, "/api/m/products",
              {{"name", "Fungisit"}, {"sale_price", LOT_PRICE}, {"track_lot", true}}, token)["id"];
  plain_product =
      post_ok(client, "/api/m/products",
              {{"name", "Ekmek"}, {"sale_price", PLAIN_PRICE}, {"track_lot", false}}, token)["id"];
  customer = post_ok(client, "/api/m/parties", {{"name", "Ali Veli"}}, token)["id"];
  const std::string supplier =
      post_ok(client, "/api/m/parties", {{"name", "Tedarik"}, {"kind", "tedarikci"}}, token)["id"];
  const auto lot_line = [&](std::int64_t qty, const char* lot, const char* expiry) {
    return json{
        {"product_id", lot_product}, {"qty", qty}, {"price", 900}, {"lot", lot}, {"skt", expiry}};
  };
  post_ok(client, "/api/purchases",
          {{"party_id", supplier},
           {"lines",
            {lot_line(EARLY_LOT_QTY, "ERKEN", "2030-01-01"),
             lot_line(LATE_LOT_QTY, "GEC", "2031-01-01"),
             {{"product_id", plain_product}, {"qty", PLAIN_QTY}, {"price", 500}}}}},
          token);
}

json SellingShop::basket(int plain_qty) const {
  const std::int64_t total = LOT_QTY_SOLD * LOT_PRICE + plain_qty * PLAIN_PRICE;
  return {{"lines",
           {{{"product_id", lot_product}, {"qty", LOT_QTY_SOLD}},
            {{"product_id", plain_product}, {"qty", plain_qty}}}},
          {"party_id", customer},
          {"payments",
           {{{"method", "nakit"}, {"amount", CASH}},
            {{"method", "veresiye"}, {"amount", total - CASH}}}}};
}

httplib::Result send_sale(httplib::Client& client, const std::string& token, const Sale& sale) {
  httplib::Headers headers = bearer(token);
  headers.emplace("Idempotency-Key", sale.key);
  return client.Post("/api/sales", headers, sale.body.dump(), "application/json");
}

std::int64_t StoredRows::number(const std::string& sql,
                                const std::vector<std::string>& params) const {
  const auto found = rows(sql, params);
  if (found.empty() || found[0].empty() || found[0][0].empty()) return 0;
  return std::stoll(found[0][0]);
}

void expect_stored_whole(const StoredRows& stored, const Sale& sale) {
  const json& receipt = sale.receipt;
  const std::string id = receipt["id"];
  const auto document =
      stored.rows("SELECT no, total FROM documents WHERE id = ? AND NOT deleted", {id});
  ASSERT_EQ(document.size(), 1u) << sale.key << " is lost";
  EXPECT_EQ(document[0][0], receipt["no"].get<std::string>()) << sale.key;
  EXPECT_EQ(std::stoll(document[0][1]), receipt["total"].get<std::int64_t>()) << sale.key;
  const json& lines = receipt["lines"];
  ASSERT_EQ(lines.size(), sale.body["lines"].size()) << sale.key;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["qty"], sale.body["lines"][i]["qty"].get<std::int64_t>() * 1000) << sale.key;
  }
  const std::string of_sale = " WHERE doc_id = ? AND NOT deleted";
  EXPECT_EQ(stored.number("SELECT COUNT(*) FROM doc_lines" + of_sale, {id}),
            static_cast<std::int64_t>(lines.size()))
      << sale.key;
  EXPECT_EQ(stored.number("SELECT COUNT(*) FROM stock_moves" + of_sale, {id}), lot_pieces(lines))
      << sale.key;
  EXPECT_EQ(stored.number("SELECT -SUM(qty) FROM stock_moves" + of_sale, {id}),
            sum_of(lines, "qty"))
      << sale.key;
  const json& payments = receipt["payments"];
  EXPECT_EQ(stored.number("SELECT COUNT(*) FROM cash_moves" + of_sale, {id}),
            static_cast<std::int64_t>(payments.size()))
      << sale.key;
  EXPECT_EQ(stored.number("SELECT SUM(amount) FROM cash_moves" + of_sale, {id}),
            sum_of(payments, "amount"))
      << sale.key;
  EXPECT_EQ(stored.number("SELECT SUM(amount) FROM ledger" + of_sale, {id}),
            receipt["total"].get<std::int64_t>() - SellingShop::CASH)
      << sale.key;
}

void expect_sold_exactly(const StoredRows& stored, const SellingShop& shop,
                         const std::vector<Sale>& sales) {
  std::set<std::string> ids;
  std::map<std::string, std::int64_t> sold;
  for (const Sale& sale : sales) {
    expect_stored_whole(stored, sale);
    ids.insert(sale.receipt["id"].get<std::string>());
    for (const json& line : sale.receipt["lines"]) {
      sold[line["product_id"].get<std::string>()] += line["qty"].get<std::int64_t>();
    }
  }
  // One key, one sale: none was stored a second time.
  EXPECT_EQ(ids.size(), sales.size());
  EXPECT_EQ(stored.number("SELECT COUNT(*) FROM documents WHERE doc_type = 'satis'"),
            static_cast<std::int64_t>(sales.size()));
  EXPECT_EQ(stored.rows("SELECT no FROM documents GROUP BY no HAVING COUNT(*) > 1"),
            std::vector<std::vector<std::string>>{});

  const std::map<std::string, std::int64_t> received = {
      {shop.lot_product, (SellingShop::EARLY_LOT_QTY + SellingShop::LATE_LOT_QTY) * 1000},
      {shop.plain_product, SellingShop::PLAIN_QTY * 1000}};
  for (const auto& [product, qty] : received) {
    EXPECT_EQ(stored.number("SELECT SUM(qty) FROM stock_moves WHERE product_id = ? AND NOT deleted",
                            {product}),
              qty - sold[product]);
  }
  const auto as_set = [](std::vector<std::vector<std::string>> rows) {
    return std::set<std::vector<std::string>>(rows.begin(), rows.end());
  };
  const std::string by_lot = " GROUP BY product_id, warehouse_id, COALESCE(lot, '')";
  EXPECT_EQ(as_set(stored.rows("SELECT product_id, warehouse_id, COALESCE(lot, ''), SUM(qty) "
                               "FROM stock_moves WHERE NOT deleted" +
                               by_lot)),
            as_set(stored.rows(
                "SELECT product_id, warehouse_id, COALESCE(lot, ''), SUM(qty) FROM stock_lot_sums" +
                by_lot)));
}

}  // namespace market::test
