/*
 * Checks that a sale sent again with the same Idempotency-Key header is booked once and answered
 * with the first receipt. The cases post baskets of one product and then count documents and
 * stock, since the status alone would not reveal a second booking. They cover whose key it is, how
 * long it lasts, a changed basket, a refused request, parallel repeats and malformed keys.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "market/core/time/utc_text.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

class RetriedRequests : public test::TillTest {
 protected:
  void SetUp() override {
    // The base must be set up first, as product() and receive() work on the shop it creates.
    TillTest::SetUp();
    bread = product("Ekmek", 1000);
    receive(*bread, 100000);
  }

  // Quantities are whole units in a request but thousandths in stock: one bread takes 100000 down
  // to 99000.
  json basket(std::int64_t qty = 1) const {
    return {{"lines", {{{"product_id", bread->id()}, {"qty", qty}}}}};
  }

  test::ApiReply sell_with_key(const json& body, const std::string& key,
                               const std::string& token) const {
    return api->post("/api/sales", body, token, {{"Idempotency-Key", key}});
  }
  test::ApiReply sell_with_key(const json& body, const std::string& key) const {
    return sell_with_key(body, key, owner);
  }

  // Counts all documents, which equals the sales because the stock received in SetUp adds none.
  std::int64_t sales() { return count(models::documents()); }

  db::RowPtr bread;
};

TEST_P(RetriedRequests, ARepeatedKeyGetsTheFirstReceiptAndSellsOnce) {
  const test::ApiReply first = sell_with_key(basket(), "sepet-1");
  ASSERT_EQ(first.status, 200) << first.body;
  const test::ApiReply again = sell_with_key(basket(), "sepet-1");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(sales(), 1);
  EXPECT_EQ(stock(*bread), 99000);

  // Without a key, or with another one, every request is a sale of its own.
  ASSERT_EQ(sell(basket()).status, 200);
  ASSERT_EQ(sell_with_key(basket(), "sepet-2").status, 200);
  EXPECT_EQ(sales(), 3);
}

TEST_P(RetriedRequests, AKeyIsTheUsersOwnAndLastsADay) {
  ASSERT_EQ(sell_with_key(basket(), "sepet-1").status, 200);
  ASSERT_EQ(sell_with_key(basket(), "sepet-1", cashier).status, 200);
  EXPECT_EQ(sales(), 2);

  {
    // A day later (the clock is not moved: the access tokens would expire first).
    db::Session session = db::SessionLocal();
    // Ages the stored keys of both users to one millisecond past 24 hours. The commit makes the
    // change visible to the server's own session before the next request.
    session.execute("UPDATE idempotency_keys SET created_at = ?",
                    {core::iso_utc(now_ms - 24 * 3600 * 1000 - 1)});
    session.commit();
  }
  ASSERT_EQ(sell_with_key(basket(), "sepet-1").status, 200);
  EXPECT_EQ(sales(), 3);
}

TEST_P(RetriedRequests, AKeySentWithAnotherBasketIsRefused) {
  ASSERT_EQ(sell_with_key(basket(1), "sepet-1").status, 200);
  const test::ApiReply other = sell_with_key(basket(2), "sepet-1");
  EXPECT_EQ(other.status, 409);
  EXPECT_EQ(other.body["detail"], "Bu işlem anahtarı başka bir istekte kullanıldı");
  EXPECT_EQ(sales(), 1);
}

TEST_P(RetriedRequests, ARefusedRequestLeavesItsKeyFreeForTheCorrectedOne) {
  // Pays 1 of a price of 1000, so the sale is refused. Had its key been stored, the corrected
  // basket below, being a different request, would get a 409.
  const json unpaid = {{"lines", {{{"product_id", bread->id()}, {"qty", 1}}}},
                       {"payments", {{{"method", "nakit"}, {"amount", 1}}}}};
  EXPECT_EQ(sell_with_key(unpaid, "sepet-1").status, 400);
  EXPECT_EQ(sales(), 0);
  {
    db::Session session = db::SessionLocal();
    EXPECT_EQ(session.scalar("SELECT COUNT(*) FROM idempotency_keys").as_int(), 0);
  }
  EXPECT_EQ(sell_with_key(basket(), "sepet-1").status, 200);
  EXPECT_EQ(sales(), 1);
}

TEST_P(RetriedRequests, RepeatsSentAtOnceMakeOneSaleAndAllGetItsReceipt) {
  constexpr int REPEATS = 6;
  // Sized before the threads start, so each writes its own element and nothing is reallocated
  // meanwhile.
  std::vector<test::ApiReply> replies(REPEATS);
  std::vector<std::thread> tills;
  for (int i = 0; i < REPEATS; ++i) {
    // The index is captured by value because the loop goes on changing it. Each thread uses its
    // own client instead of the fixture's.
    tills.emplace_back([&, i] {
      test::ApiClient client(server->client());
      replies[i] = client.post("/api/sales", basket(), owner, {{"Idempotency-Key", "sepet-1"}});
    });
  }
  // Join before any ASSERT: a return with joinable threads would terminate the program.
  for (std::thread& till : tills) till.join();
  for (const test::ApiReply& reply : replies) {
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body, replies[0].body);
  }
  EXPECT_EQ(sales(), 1);
  EXPECT_EQ(stock(*bread), 99000);
}

TEST_P(RetriedRequests, AMalformedKeyIsRefused) {
  // One key is a character over the limit of 255; the other is short but holds a space, which is
  // not a visible character.
  for (const std::string& key : {std::string(256, 'a'), std::string("sepet 1")}) {
    const test::ApiReply reply = sell_with_key(basket(), key);
    EXPECT_EQ(reply.status, 400) << key;
    EXPECT_EQ(reply.body["detail"], "İşlem anahtarı en çok 255 görünür ASCII karakter olabilir");
  }
  EXPECT_EQ(sales(), 0);
}

MARKET_BOTH_DATABASES(RetriedRequests);

}  // namespace
}  // namespace market::api
