/*
 * Follows a document from quote to customer order to sale, and checks the status and open quantity
 * at each stage. Converting a quote creates an order with copied lines and marks the quote; a sale
 * that names the order in order_id delivers part or all of it, and cancelling that sale takes the
 * delivery back. The open-orders endpoint is read after these steps, as its totals per product
 * must agree with what the orders still have open. Quantities are entered in units but stored in
 * thousandths, so 4 is read back as 4000.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/orders/orders_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// Quotes turned into customer orders, orders delivered by sales, and the open quantities.
class OrderFlow : public test::OrdersTest {
 protected:
  // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
  // one.
  json open_orders() {
    const test::ApiReply reply = api->get("/api/stock/open-orders", owner);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  }

  // Matches the exact type, so quotes and "tsiparis" documents are not counted.
  std::int64_t customer_orders() {
    db::Session session = db::SessionLocal();
    return session.query(models::documents())
        .where("org_id", org)
        .where("doc_type", "siparis")
        .count();
  }
};

// The second line is given no price or discount, so the order has to take over the values the
// quote was saved with. Quantities sent as text use a decimal comma.
TEST_P(OrderFlow, AQuoteBecomesOneCustomerOrderWithItsLinesAndIsMarkedConverted) {
  const test::ApiReply quote =
      save({{"doc_type", "teklif"},
            {"party_id", ali->id()},
            {"due_date", "2026-12-01"},
            {"valid_until", "2026-11-15"},
            {"lines",
             {{{"product_id", gubre->id()}, {"qty", "2,5"}, {"price", 28000}, {"discount_pct", 5}},
              {{"product_id", tohum->id()}, {"qty", "0,125"}}}}});
  ASSERT_EQ(quote.status, 200) << quote.body;
  const std::string quote_id = quote.body["id"];

  const test::ApiReply reply = to_order(quote_id);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& order = reply.body;
  EXPECT_EQ(order["doc_type"], "siparis");
  EXPECT_EQ(order["no"], "SP0811202600001");
  EXPECT_EQ(order["status"], "acik");
  EXPECT_EQ(order["party_id"], ali->id());
  EXPECT_EQ(order["due_date"], "2026-12-01");
  EXPECT_EQ(order["note"], "T0811202600001 numaralı tekliften");
  EXPECT_EQ(order["total"], quote.body["total"]);
  // Must stop the test on a wrong count, as the loop below reads both lines by index.
  ASSERT_EQ(order["lines"].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    for (const char* column : {"product_id", "qty", "price", "discount_pct", "total", "kdv"}) {
      EXPECT_EQ(order["lines"][i][column], quote.body["lines"][i][column]) << column;
    }
  }
  // The reply holds the order, so the quote has to be fetched again to see its new status and its
  // link to that order.
  const json now = detail(quote_id).body;
  EXPECT_EQ(now["status"], "donustu");
  EXPECT_EQ(now["order_id"], order["id"]);
}

// Three ways to use up a quote: converting it, selling straight from it, and converting it before
// setting its status back to "acik". The last one shows that the status alone cannot decide; the
// quote must be known to have an order even when it looks open.
TEST_P(OrderFlow, AQuoteIsConvertedOnlyOnce) {
  const json converted = saved("teklif");
  ASSERT_EQ(to_order(converted["id"]).status, 200);
  const json sold = saved("teklif");
  ASSERT_EQ(sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 1}}}}, {"order_id", sold["id"]}})
                .status,
            200);
  const json reopened = saved("teklif");
  ASSERT_EQ(to_order(reopened["id"]).status, 200);
  ASSERT_EQ(set_status(reopened["id"], "acik").status, 200);

  struct Case {
    const char* name;
    json quote;
  };
  const Case cases[] = {{"converted before", converted},
                        {"sold", sold},
                        {"converted, then set open again", reopened}};
  // Taken after the three quotes are prepared, so a difference at the end can only come from the
  // refused conversions.
  const Counts before = counts();
  const json reserved_before = open_orders()["reserved"];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json quote_before = detail(c.quote["id"]).body;
    expect_refusal(to_order(c.quote["id"]), 400,
                   "Bu teklif zaten dönüştürülmüş, yeniden siparişe çevrilemez", "hata");
    EXPECT_EQ(detail(c.quote["id"]).body, quote_before);
  }
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(open_orders()["reserved"], reserved_before);
}

// Several rounds, each with a new quote, give the two requests more chances to overlap.
TEST_P(OrderFlow, OfTwoConversionsOfOneQuoteAtOnceOnlyOneMakesAnOrder) {
  constexpr int rounds = 6;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const std::string quote_id = saved("teklif")["id"];
    // Holds both threads until the other is ready as well; otherwise the first could be finished
    // before the second has built its client.
    std::barrier start(2);
    test::ApiReply replies[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
      threads[i] = std::thread([&, i] {
        const test::ApiClient client(server->client());
        start.arrive_and_wait();
        replies[i] = client.post("/api/orders/" + quote_id + "/to-order", json::object(), owner);
      });
    }
    for (std::thread& t : threads) t.join();
    // Each comparison adds 0 or 1, so the sum is the number of conversions that succeeded.
    const int succeeded = (replies[0].status == 200) + (replies[1].status == 200);
    EXPECT_EQ(succeeded, 1) << replies[0].body << replies[1].body;
    // The loser gets the ordinary refusal for a converted quote, not a server or database error.
    for (const test::ApiReply& reply : replies) {
      if (reply.status != 200) {
        expect_refusal(reply, 400, "Bu teklif zaten dönüştürülmüş, yeniden siparişe çevrilemez",
                       "hata");
      }
    }
    // Orders of earlier rounds stay, so the count grows by one with each round.
    EXPECT_EQ(customer_orders(), round + 1);
  }
  // Each order reserves 10 units, 10000 in thousandths, so six rounds make 60000. A second order
  // for one quote would raise this figure.
  EXPECT_EQ(open_orders()["reserved"], json({{gubre->id(), rounds * 10000}}));
}

// A document of the wrong type is refused with 400, while an unknown id is a 404 that speaks of a
// quote.
TEST_P(OrderFlow, OnlyQuotesWithAPartyAreConverted) {
  const json order = saved("siparis");
  const std::string clerk = sign_in("Deniz", "cashier");
  const Counts before = counts();
  expect_refusal(to_order(order["id"]), 400, "Yalnızca teklif siparişe çevrilir", "hata");
  expect_refusal(to_order("yok"), 404, "Teklif bulunamadı", "bulunamadi");
  EXPECT_EQ(counts(), before);
  // A cashier holds `sale.make` and may convert.
  const json quote = saved("teklif");
  EXPECT_EQ(to_order(quote["id"], clerk).status, 200);
}

// Of 10 ordered, the first sale delivers 4 and leaves 6 open. The second sells 8, more than is
// left, but the delivered quantity stops at the 10 ordered and the open one at 0, not below.
TEST_P(OrderFlow, SalesDeliverAnOrderPartlyThenFullyWithTheOpenRestAndTheRelatedSales) {
  const json order = saved("siparis", 10);
  const std::string id = order["id"];
  const test::ApiReply first =
      sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 4}}}}, {"order_id", id}});
  ASSERT_EQ(first.status, 200) << first.body;
  json now = detail(id).body;
  EXPECT_EQ(now["status"], "kismi");
  EXPECT_EQ(now["lines"][0]["delivered"], 4000);
  EXPECT_EQ(now["lines"][0]["open"], 6000);
  EXPECT_EQ(now["related"], json::array({{{"id", first.body["id"]},
                                          {"no", "STF0811202600001"},
                                          {"doc_type", "satis"},
                                          {"date", "2026-11-08T10:00:00"},
                                          {"total", 120000}}}));
  EXPECT_EQ(open_orders()["reserved"], json({{gubre->id(), 6000}}));

  // Gives the second sale a later time than the first, which it follows in the related list.
  pass_seconds(60);
  const test::ApiReply second =
      sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 8}}}}, {"order_id", id}});
  ASSERT_EQ(second.status, 200) << second.body;
  now = detail(id).body;
  EXPECT_EQ(now["status"], "tamam");
  EXPECT_EQ(now["lines"][0]["delivered"], 10000);
  EXPECT_EQ(now["lines"][0]["open"], 0);
  ASSERT_EQ(now["related"].size(), 2u);
  EXPECT_EQ(now["related"][1]["id"], second.body["id"]);
  // A product with nothing left open disappears from the list; it is not kept with a quantity of
  // 0.
  EXPECT_EQ(open_orders()["reserved"], json::object());
}

// Open and approved orders count in full, here 3000 and 5000, and the partly delivered one with
// its rest of 6000, so 14000 are reserved. Delivered, rejected and cancelled orders add nothing,
// and neither does a quote.
TEST_P(OrderFlow, OpenQuantitiesCountOnlyTheOpenRestsOfOpenOrders) {
  const json open = saved("siparis", 3);
  const json approved = saved("siparis", 5);
  ASSERT_EQ(set_status(approved["id"], "onaylandi").status, 200);
  const json partly = saved("siparis", 10);
  ASSERT_EQ(
      sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 4}}}}, {"order_id", partly["id"]}})
          .status,
      200);
  const json full = saved("siparis", 2);
  ASSERT_EQ(sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 2}}}}, {"order_id", full["id"]}})
                .status,
            200);
  for (const char* closed : {"reddedildi", "iptal"}) {
    ASSERT_EQ(set_status(saved("siparis", 7)["id"], closed).status, 200);
  }
  saved("teklif", 9);
  // Orders of type "tsiparis" count as incoming, apart from the reserved quantities. The one set
  // to "tamam" has no open quantity left, so gubre is missing from the incoming side.
  saved("tsiparis", 20, {{"lines", {{{"product_id", tohum->id()}, {"qty", 20}}}}});
  ASSERT_EQ(set_status(saved("tsiparis", 6)["id"], "tamam").status, 200);

  EXPECT_EQ(open_orders(), json({{"reserved", {{gubre->id(), 3000 + 5000 + 6000}}},
                                 {"incoming", {{tohum->id(), 20000}}}}));
}

// Cancelling the sale returns its 4 units to the order, so the reserved quantity goes from 6000
// back to 10000 and the status from "kismi" to "acik".
TEST_P(OrderFlow, AnOrderDeliveredByACancelledSaleIsOpenAgainWithItsReservedQuantity) {
  const json quote = saved("teklif", 10);
  const test::ApiReply converted = to_order(quote["id"]);
  ASSERT_EQ(converted.status, 200) << converted.body;
  // Refused now that an order exists; the count at the end confirms that neither this attempt nor
  // the cancellation added a second one.
  EXPECT_EQ(to_order(quote["id"]).status, 400);
  const std::string order = converted.body["id"];
  const test::ApiReply sale =
      sell({{"lines", {{{"product_id", gubre->id()}, {"qty", 4}}}}, {"order_id", order}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  EXPECT_EQ(detail(order).body["status"], "kismi");
  EXPECT_EQ(open_orders()["reserved"], json({{gubre->id(), 6000}}));

  const std::string sale_id = sale.body["id"];
  const test::ApiReply cancelled =
      api->post("/api/docs/" + sale_id + "/cancel", {{"reason", "yanlış fiş"}}, owner);
  ASSERT_EQ(cancelled.status, 200) << cancelled.body;
  const json now = detail(order).body;
  EXPECT_EQ(now["status"], "acik");
  EXPECT_EQ(now["lines"][0]["delivered"], 0);
  // The quote it came from stays related; the cancelled sale does not.
  ASSERT_EQ(now["related"].size(), 1u);
  EXPECT_EQ(now["related"][0]["id"], quote["id"]);
  EXPECT_EQ(open_orders()["reserved"], json({{gubre->id(), 10000}}));
  EXPECT_EQ(customer_orders(), 1);
}

}  // namespace

// TEST_P only defines the tests; without this line they would have no parameters to run with.
MARKET_BOTH_DATABASES(OrderFlow);

}  // namespace market::api
