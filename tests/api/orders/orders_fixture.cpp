/*
 * Sets up a stocked shop for order tests and wraps the order endpoints. Calls such as save and
 * to_order return the raw reply, so a test can examine a refusal, while saved builds on save,
 * expects 200 and returns only the body. An empty token is replaced by the owner's, so these
 * helpers cannot send a request without one.
 */
#include "tests/api/orders/orders_fixture.hpp"

#include "market/db/models/transactions.hpp"

namespace market::test {

using nlohmann::json;

void OrdersTest::SetUp() {
  TillTest::SetUp();
  // A failed ASSERT in the base SetUp returns only from that function, so without this check
  // products would be created on a till that is not ready.
  if (HasFatalFailure()) return;
  gubre = product("Gübre", 30000, {{"buy_price", 20000}, {"kdv_rate", 20}, {"track_lot", false}});
  tohum = product("Tohum", 1250, {{"buy_price", 900}, {"kdv_rate", 10}, {"track_lot", false}});
  receive(*gubre, 50000);
  receive(*tohum, 50000);
  ali = party("Ali");
  veli = party("Veli");
}

ApiReply OrdersTest::save(const json& body, const std::string& token) {
  return api->post("/api/orders", body, token.empty() ? owner : token);
}

json OrdersTest::saved(const std::string& doc_type, const json& qty, const json& extra) {
  json body = {{"doc_type", doc_type},
               {"party_id", ali->id()},
               {"lines", {{{"product_id", gubre->id()}, {"qty", qty}}}}};
  // Replaces whole top-level keys: an extra party_id takes Ali's place, and extra lines would
  // replace the Gübre line, not add to it.
  body.update(extra);
  const ApiReply reply = save(body);
  EXPECT_EQ(reply.status, 200) << reply.body;
  return reply.body;
}

ApiReply OrdersTest::detail(const std::string& doc_id) {
  return api->get("/api/orders/" + doc_id, owner);
}

ApiReply OrdersTest::set_status(const std::string& doc_id, const std::string& status,
                                const std::string& token) {
  return api->post("/api/orders/" + doc_id + "/status", {{"status", status}},
                   token.empty() ? owner : token);
}

ApiReply OrdersTest::to_order(const std::string& doc_id, const std::string& token) {
  return api->post("/api/orders/" + doc_id + "/to-order", json::object(),
                   token.empty() ? owner : token);
}

OrdersTest::Counts OrdersTest::counts() {
  // The values fill Counts by position and share one type, so a swapped order would still compile.
  return {count(db::models::documents()), count(db::models::doc_lines()),
          count(db::models::audit_log())};
}

}  // namespace market::test
