#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tests/api/trade/till_fixture.hpp"

namespace market::test {

// The till of TillTest with two products in stock (Gübre: sale price 30000, purchase price
// 20000, VAT 20; Tohum: 1250, VAT 10) and two customers, Ali and Veli, for quotes and orders
// written through HTTP.
class OrdersTest : public TillTest {
 protected:
  void SetUp() override;

  // POST /api/orders with `body` as `token` (the owner by default).
  ApiReply save(const nlohmann::json& body, const std::string& token = "");
  // A saved document of `doc_type` for Ali with one line of `qty` units of Gübre; its detail.
  nlohmann::json saved(const std::string& doc_type, const nlohmann::json& qty = 10,
                       const nlohmann::json& extra = nlohmann::json::object());
  ApiReply detail(const std::string& doc_id);
  ApiReply set_status(const std::string& doc_id, const std::string& status,
                      const std::string& token = "");
  ApiReply to_order(const std::string& doc_id, const std::string& token = "");

  // How many rows of the tables an order writes (documents, their lines, audit entries) the
  // organisation holds, to show that a refusal stored nothing.
  struct Counts {
    std::int64_t documents, lines, audits;
    bool operator==(const Counts&) const = default;
  };
  Counts counts();

  db::RowPtr gubre, tohum, ali, veli;
};

}  // namespace market::test
