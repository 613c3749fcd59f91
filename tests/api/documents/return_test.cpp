/*
 * Returns goods from sales and purchases through the HTTP API and checks quantities, refunds, VAT,
 * lots, serials, instalments and order deliveries. A test normally sells or buys first, then calls
 * give_back with lines that refer to the original document, and often cancels that return to see
 * its effects reversed. What may still be returned depends on the returns that are standing, so
 * the order of the calls within a test matters. Amounts are whole numbers and stored quantities
 * are thousandths of a unit.
 */
#include <gtest/gtest.h>

#include <thread>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/documents/undo_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;
using test::back;

// Two products with different VAT rates are stocked so that a mixed sale can show VAT being worked
// out line by line. Both begin at 10000, the figure that stock returns to once everything sold has
// come back.
class DocReturn : public test::UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    tea = product("Çay", 1000, {{"track_lot", false}, {"kdv_rate", 20}});
    sugar = product("Şeker", 5000, {{"track_lot", false}, {"kdv_rate", 10}});
    receive(*tea, 10000);
    receive(*sugar, 10000);
    ali = party("Ali");
  }

  // Compared before and after a refused call. It counts rows and would miss an amount changed in
  // place, so some tests check stock, cash or status beside it.
  std::vector<std::int64_t> footprint() {
    return {live(models::documents()), live(models::doc_lines()),  live(models::stock_moves()),
            live(models::ledger()),    live(models::cash_moves()), live(models::installments()),
            count(models::audit_log())};
  }

  // Sells one line and returns the reply body, which later calls use for its document and line
  // ids. Keys in extra are merged at the top level and replace equal ones. The status is checked
  // with EXPECT because ASSERT cannot be used in a function that returns a value.
  json sale_of(const db::Row& product, std::int64_t units, const json& extra = json::object()) {
    json body = {{"lines", {{{"product_id", product.id()}, {"qty", units}}}}};
    body.update(extra);
    const auto reply = sell(body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  }

  db::RowPtr tea, sugar, ali;
};

// Follows one line of 3 units through several returns: 1 is taken back, then the remaining 2, then
// nothing is left and the call is refused. Asking for too much is cut down to what is left, while
// asking when nothing is left is an error. The sale names no customer, so the refund is paid in
// cash.
TEST_P(DocReturn, ALineGivesBackAtMostWhatItSoldLessWhatStandingReturnsTookBack) {
  const json sale = sale_of(*tea, 3);
  const std::string kasa = account("kasa");

  const auto first = give_back(sale["id"], {{"lines", {back(sale, 0, 1)}}, {"note", "Bozuk"}});
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.body["doc_type"], "satis_iade");
  EXPECT_EQ(first.body["no"], "SI0811202600001");
  EXPECT_EQ(first.body["ref_doc_id"], sale["id"]);
  EXPECT_EQ(first.body["note"], "Bozuk");
  EXPECT_EQ(first.body["total"], 1000);
  EXPECT_EQ(first.body["paid"], 1000);
  EXPECT_EQ(first.body["lines"][0]["ref_line_id"], sale["lines"][0]["id"]);
  ASSERT_EQ(first.body["payments"].size(), 1u);
  // Money leaving the till is stored as a negative payment on the return, while the document's own
  // total and paid amount stay positive.
  EXPECT_EQ(first.body["payments"][0]["amount"], -1000);
  EXPECT_EQ(first.body["payments"][0]["kind"], "iade");

  // Five asked of the two left: two given back.
  const auto second = give_back(sale["id"], {{"lines", {back(sale, 0, 5)}}});
  ASSERT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(second.body["lines"][0]["qty"], 2000);
  EXPECT_EQ(second.body["total"], 2000);
  EXPECT_EQ(stock(*tea), 10000);
  // The sale brought in 3000 and the two returns paid out 1000 and 2000.
  EXPECT_EQ(cash(kasa), 0);

  const auto before = footprint();
  expect_refusal(give_back(sale["id"], {{"lines", {back(sale, 0, 1)}}}), 400,
                 "Çay: bu satırın tamamı zaten iade edildi", "hata");
  EXPECT_EQ(footprint(), before);
  EXPECT_EQ(stock(*tea), 10000);
  EXPECT_EQ(cash(kasa), 0);

  // A cancelled return no longer counts.
  ASSERT_EQ(cancel(first.body["id"], "Yanlış iade").status, 200);
  // Cancelling the first return frees its 1 unit while the second still holds 2, so of the 3 asked
  // for 1 is accepted and the total is 1000.
  const auto again = give_back(sale["id"], {{"lines", {back(sale, 0, 3)}}});
  ASSERT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.body["total"], 1000);
  EXPECT_EQ(stock(*tea), 10000);
}

TEST_P(DocReturn, ACancelledSaleCannotBeReturned) {
  const json sale = sale_of(*tea, 2);
  ASSERT_EQ(cancel(sale["id"], "Yanlış fiş").status, 200);
  const auto before = footprint();
  expect_refusal(give_back(sale["id"], {{"lines", {back(sale, 0, 1)}}}), 400,
                 "İptal edilmiş belge iade edilemez", "hata");
  EXPECT_EQ(footprint(), before);
  EXPECT_EQ(stock(*tea), 10000);
  EXPECT_EQ(cash(account("kasa")), 0);
}

// Three units were bought for 1000 including 91 VAT. Returning one gives 1000 / 3 = 333 and 91 / 3
// = 30 after rounding, so the amounts come from the stored line and not from the product's current
// price or rate.
TEST_P(DocReturn, APurchaseLineGivesBackItsTotalAndVatProRata) {
  const db::RowPtr supplier = party("Toptancı");
  const db::RowPtr bought = purchase(supplier.get(), {{tea.get(), 3000, 1000, 91}});
  json lines = json::array();
  {
    db::Session session = db::SessionLocal();
    lines.push_back(
        {{"line_id",
          session.query(models::doc_lines()).where("doc_id", bought->id()).first()->id()},
         {"qty", "1"}});
  }
  const auto reply = give_back(bought->id(), {{"lines", lines}, {"refund_method", "nakit"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["doc_type"], "alis_iade");
  EXPECT_EQ(reply.body["no"], "AI0811202600001");
  EXPECT_EQ(reply.body["total"], 333);
  EXPECT_EQ(reply.body["kdv"], 30);
  EXPECT_EQ(reply.body["lines"][0]["total"], 333);
  EXPECT_EQ(reply.body["lines"][0]["kdv"], 30);
  EXPECT_EQ(stock(*tea), 10000 + 3000 - 1000);
  // The supplier pays the refund: its debt entries cancel out.
  EXPECT_EQ(balance(*supplier), -1000);
  EXPECT_EQ(cash(account("kasa")), 333);
}

// The sale of 5 empties lot L1 with its 2 units and takes 3 from L2, so its single line spans two
// lots. The first return must name L1 and its expiry date, and put the stock back there. The
// second must move on to serials S3 and S4, since S1 and S2 have already come back.
TEST_P(DocReturn, AReturnTakesTheFirstLotAndOnlyTheSerialsNotGivenBackYet) {
  const db::RowPtr drug = product("Herbisit", 40000, {{"gtin", "08691234567890"}});
  receive(*drug, 2000, "L1", "2028-01-31");
  receive(*drug, 5000, "L2", "2028-02-28");
  std::vector<std::string> codes;
  for (int i = 1; i <= 5; ++i) {
    // A GS1 code holds the product number after (01), the serial after (21), the expiry date after
    // (17) and the lot after (10). Serials 1 and 2 belong to L1 and 3 to 5 to L2, matching the
    // quantities received.
    codes.push_back("(01)08691234567890(21)S" + std::to_string(i) + "(17)" +
                    (i <= 2 ? "280131(10)L1" : "280228(10)L2"));
  }
  const auto sale = sell({{"lines", {{{"product_id", drug->id()}, {"qty", 5}, {"codes", codes}}}}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  ASSERT_EQ(sale.body["lines"][0]["lot"], "L1,L2");

  const auto first = give_back(sale.body["id"], {{"lines", {back(sale.body, 0, 2)}}});
  ASSERT_EQ(first.status, 200) << first.body;
  const json& line = first.body["lines"][0];
  EXPECT_EQ(line["lot"], "L1");
  EXPECT_EQ(line["skt"], "2028-01-31");
  EXPECT_EQ(line["serials"], json({"S1", "S2"}));
  EXPECT_EQ(line["codes"], json({codes[0], codes[1]}));
  // One stock move of 2000 in L1 shows that the return was not spread over both lots of the line.
  const json moves = rows_of(models::stock_moves(), first.body["id"]);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0]["lot"], "L1");
  EXPECT_EQ(moves[0]["qty"], 2000);
  EXPECT_EQ(moves[0]["kind"], "satis_iade");

  const auto second = give_back(sale.body["id"], {{"lines", {back(sale.body, 0, 2)}}});
  ASSERT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(second.body["lines"][0]["serials"], json({"S3", "S4"}));
}

// The goods cost 6000 + 5000 = 11000 and the discount of 557 is shared by value, 304 on tea and
// 253 on sugar. Returning in two steps must neither lose nor gain a unit of money through
// rounding, for the total or for the VAT.
TEST_P(DocReturn, ADiscountedSaleRefundsWhatWasPaidAndAFullReturnExactlyItsTotal) {
  const auto sale =
      sell({{"lines",
             {{{"product_id", tea->id()}, {"qty", 6}}, {{"product_id", sugar->id()}, {"qty", 1}}}},
            {"doc_discount", 557}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  ASSERT_EQ(sale.body["total"], 10443);
  ASSERT_EQ(sale.body["kdv"], 1381);

  // Tea was paid 5696 with VAT 949, sugar 4747 with VAT 432.
  const auto first = give_back(sale.body["id"], {{"lines", {back(sale.body, 0, 2)}}});
  ASSERT_EQ(first.status, 200) << first.body;
  // Two of six teas: 5696 * 2 / 6 = 1898.67, rounded to 1899, and VAT 949 * 2 / 6 = 316.33,
  // rounded to 316. The discount shown is the gap to the gross, 2000 - 1899 = 101.
  EXPECT_EQ(first.body["total"], 1899);
  EXPECT_EQ(first.body["kdv"], 316);
  EXPECT_EQ(first.body["gross"], 2000);
  EXPECT_EQ(first.body["discount"], 101);

  const auto rest =
      give_back(sale.body["id"], {{"lines", {back(sale.body, 0, 4), back(sale.body, 1, 1)}}});
  ASSERT_EQ(rest.status, 200) << rest.body;
  // The remaining four teas refund 5696 - 1899 = 3797, so that 1899 + 3797 + 4747 gives exactly
  // the 10443 paid.
  EXPECT_EQ(rest.body["lines"][0]["total"], 3797);
  EXPECT_EQ(rest.body["lines"][1]["total"], 4747);
  EXPECT_EQ(first.body["total"].get<std::int64_t>() + rest.body["total"].get<std::int64_t>(),
            10443);
  EXPECT_EQ(first.body["kdv"].get<std::int64_t>() + rest.body["kdv"].get<std::int64_t>(), 1381);
  EXPECT_EQ(cash(account("kasa")), 0);
}

// Cancelling the sale while its return stands would put the returned unit into stock twice, so the
// return has to be undone first. The refusal names the return's number so that the user can find
// it.
TEST_P(DocReturn, ASaleWithAStandingReturnIsCancelledOnlyAfterTheReturnIs) {
  const auto sale =
      sell({{"lines", {{{"product_id", tea->id()}, {"qty", 3}}}},
            {"party_id", ali->id()},
            {"payments",
             {{{"method", "nakit"}, {"amount", 1000}}, {{"method", "veresiye"}, {"amount", 2000}}}},
            {"installments", 2}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  const std::string id = sale.body["id"];
  const std::string kasa = account("kasa");

  const auto returned = give_back(id, {{"lines", {back(sale.body, 0, 1)}}});
  ASSERT_EQ(returned.status, 200) << returned.body;
  EXPECT_EQ(returned.body["total"], 1000);
  // No refund method is given and the sale has 2000 on account, so the return lowers that debt to
  // 1000 and no cash moves, even though part of the sale was paid in cash.
  EXPECT_EQ(returned.body["paid"], 0);
  EXPECT_EQ(returned.body["party_balance"], 1000);
  EXPECT_EQ(returned.body["payments"], json::array());
  EXPECT_EQ(stock(*tea), 8000);

  const auto before = footprint();
  expect_refusal(cancel(id, "Yanlış fiş"), 400,
                 "Bu belgenin iadesi var (SI0811202600001). Önce iade belgesini iptal edin.",
                 "hata");
  EXPECT_EQ(footprint(), before);
  EXPECT_EQ(stored(models::documents(), id)->text("status"), "tamam");

  ASSERT_EQ(cancel(returned.body["id"], "Yanlış iade").status, 200);
  // Undoing the return takes its unit out of stock again and restores the debt to 2000, which is
  // the state the sale itself left behind.
  EXPECT_EQ(stock(*tea), 7000);
  EXPECT_EQ(balance(*ali), 2000);
  const auto reply = cancel(id, "Yanlış fiş");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(stock(*tea), 10000);
  EXPECT_EQ(balance(*ali), 0);
  EXPECT_EQ(cash(kasa), 0);
  EXPECT_TRUE(instalments(id).empty());
}

// Credit from a return is taken off the plan from its last instalment backwards, so the customer's
// nearest due date is not changed first. Cancelling that return must put the plan back exactly.
TEST_P(DocReturn, AReturnToTheAccountLowersTheLatestInstalmentsAndItsCancellationRestoresThem) {
  const auto sale = sell({{"lines", {{{"product_id", tea->id()}, {"qty", 3}}}},
                          {"party_id", ali->id()},
                          {"payments", {{{"method", "veresiye"}, {"amount", 3000}}}},
                          {"due_date", "2026-12-01"},
                          {"installments", 3}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  const std::string id = sale.body["id"];
  using Plan = std::vector<std::pair<std::int64_t, std::int64_t>>;
  // In each pair the first number is what the instalment still asks for and the second is what
  // returns have taken off it; in this test the two add up to 1000.
  ASSERT_EQ(instalments(id), (Plan{{1000, 0}, {1000, 0}, {1000, 0}}));

  const auto returned = give_back(id, {{"lines", {back(sale.body, 0, "1,5")}}});
  ASSERT_EQ(returned.status, 200) << returned.body;
  EXPECT_EQ(returned.body["total"], 1500);
  EXPECT_EQ(returned.body["credit"], 1500);
  // Of the 1500 credit, 1000 clears the third instalment and the remaining 500 halves the second.
  // The quantity was sent as text with a decimal comma, 1,5 units at 1000 each.
  EXPECT_EQ(instalments(id), (Plan{{1000, 0}, {500, 500}, {0, 1000}}));
  EXPECT_EQ(balance(*ali), 1500);

  const auto cash_back =
      give_back(id, {{"lines", {back(sale.body, 0, "0,5")}}, {"refund_method", "nakit"}});
  ASSERT_EQ(cash_back.status, 200) << cash_back.body;
  // A refund in cash settles itself, so the plan and the debt must stay as they were.
  EXPECT_EQ(instalments(id), (Plan{{1000, 0}, {500, 500}, {0, 1000}}));

  ASSERT_EQ(cancel(returned.body["id"], "Yanlış iade").status, 200);
  EXPECT_EQ(instalments(id), (Plan{{1000, 0}, {1000, 0}, {1000, 0}}));
  // The full 3000 is owed again although half a unit remains returned, because that half was paid
  // back from the till.
  EXPECT_EQ(balance(*ali), 3000);
}

// Each refusal has its own cause: missing right, unknown document, wrong document type, foreign
// line, zero quantity, unknown refund method and malformed lines. One footprint taken before them
// all covers the whole series.
TEST_P(DocReturn, RefusedReturnsStoreNothing) {
  const json sale = sale_of(*tea, 2);
  const db::RowPtr quote = order("teklif", *ali, {{tea.get(), 1000, 0, 0}});
  const auto before = footprint();
  expect_refusal(give_back(sale["id"], {{"lines", {back(sale, 0, 1)}}}, cashier), 403,
                 "Bu işlem için yetkiniz yok: Satış iptal / iade", "yetki");
  expect_refusal(give_back("yok-boyle-belge", {{"lines", {back(sale, 0, 1)}}}), 404,
                 "Belge bulunamadı", "bulunamadi");
  // The lines are empty as well, yet the message is about the document type, so the type has to be
  // checked first.
  expect_refusal(give_back(quote->id(), {{"lines", json::array()}}), 400,
                 "Yalnızca satış veya alış belgesi iade edilebilir", "hata");
  expect_refusal(give_back(sale["id"], {{"lines", {{{"line_id", "baska"}, {"qty", 1}}}}}), 400,
                 "İade edilecek satır seçin", "hata");
  expect_refusal(give_back(sale["id"], {{"lines", {back(sale, 0, 0)}}}), 400,
                 "İade edilecek satır seçin", "hata");
  expect_refusal(give_back(sale["id"], {{"lines", {back(sale, 0, 1)}}, {"refund_method", "cek"}}),
                 400, "Geçersiz iade yöntemi", "hata");
  // Lines that are not a list fail validation of the request itself, hence 422 and not the 400 of
  // a business rule.
  EXPECT_EQ(give_back(sale["id"], {{"lines", "hepsi"}}).status, 422);
  EXPECT_EQ(footprint(), before);

  // A refused return drew no number.
  const auto reply = give_back(sale["id"], {{"lines", {back(sale, 0, 1)}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["no"], "SI0811202600001");
}

// The sale fills the order of 5000 completely. Returning 2 units lowers the delivered quantity to
// 3000 and the order becomes partly delivered again.
TEST_P(DocReturn, AReturnGivesItsQuantityBackToTheOrderTheSaleDelivered) {
  const db::RowPtr taken = order("siparis", *ali, {{tea.get(), 5000, 0, 0}});
  const json sale = sale_of(*tea, 5, {{"order_id", taken->id()}});
  EXPECT_EQ(stored(models::documents(), taken->id())->text("status"), "tamam");
  const auto returned = give_back(sale["id"], {{"lines", {back(sale, 0, 2)}}});
  ASSERT_EQ(returned.status, 200) << returned.body;
  const db::RowPtr stored_order = stored(models::documents(), taken->id());
  EXPECT_EQ(stored_order->text("status"), "kismi");
  db::Session session = db::SessionLocal();
  EXPECT_EQ(
      session.query(models::doc_lines()).where("doc_id", taken->id()).first()->integer("delivered"),
      3000);
  // Ends this session's read transaction before the next request, so that it does not stay open
  // while the server writes.
  session.rollback();
  // Cancelling the return delivers the quantity again.
  ASSERT_EQ(cancel(returned.body["id"], "Yanlış iade").status, 200);
  EXPECT_EQ(stored(models::documents(), taken->id())->text("status"), "tamam");
}

// Six requests for one unit each compete for a line of 3, so exactly three must succeed. If the
// remaining quantity were read by two requests before either stored its return, more than 3 would
// come back, and both stock and cash would show it.
TEST_P(DocReturn, ReturnsRacingForOneLineTogetherGiveBackNoMoreThanItSold) {
  const json sale = sale_of(*tea, 3);
  const json body = {{"lines", {back(sale, 0, 1)}}};
  std::vector<int> statuses(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    // The sale and the request body are shared but only read, and each thread has its own client
    // and writes its own status, so the threads need no lock of their own.
    threads.emplace_back([&, i] {
      const test::ApiClient client(server->client());
      statuses[i] =
          client.post("/api/docs/" + sale["id"].get<std::string>() + "/return", body, owner).status;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 3);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 400), 3);
  EXPECT_EQ(stock(*tea), 10000);
  // Three refunds of 1000 use up exactly the 3000 the sale brought in.
  EXPECT_EQ(cash(account("kasa")), 0);
}

// Runs the tests above on both databases, so that the rounding, lot and race checks are shown to
// hold on each.
INSTANTIATE_TEST_SUITE_P(Databases, DocReturn,
                         testing::Values(test::Backend::sqlite, test::Backend::postgres),
                         test::backend_name);

}  // namespace
}  // namespace market::api
