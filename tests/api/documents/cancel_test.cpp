/*
 * Cancels sales, purchases and orders through the HTTP API and checks that stock, balances, cash,
 * instalments and linked orders go back to where they stood. The fixture seeds one product and one
 * customer, the tests build their documents on top with inherited helpers, and the results are
 * read from the reply and from the database. Refusal tests take a footprint of row counts before
 * the call and compare it afterwards. Requests give quantities in whole units while stored
 * quantities are thousandths, so selling 3 takes 3000 from a stock of 10000.
 */
#include <gtest/gtest.h>

#include <thread>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/common/movement_sums.hpp"
#include "tests/api/documents/undo_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// Starts from 10 units of tea at 1000 each without lot tracking, so the expected amounts stay
// simple multiples. Stock assertions below count from that 10000.
class DocCancel : public test::UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    tea = product("Çay", 1000, {{"track_lot", false}, {"kdv_rate", 20}});
    receive(*tea, 10000);
    ali = party("Ali");
  }

  // Every live row count an undo may change, to show a refusal stored nothing.
  std::vector<std::int64_t> footprint() {
    // The order of the counts is fixed so that two calls compare element by element. Audit rows
    // are counted too, so a refusal that left a log entry would also show. A row changed in place
    // does not alter a count, which is why some tests check a status or the stock as well.
    return {live(models::documents()), live(models::doc_lines()),  live(models::stock_moves()),
            live(models::ledger()),    live(models::cash_moves()), live(models::installments()),
            count(models::audit_log())};
  }

  // Asks the service layer directly, in a session of its own opened for this call, so it sees what
  // earlier requests committed. The result is keyed by product id, and indexing it with a product
  // that has no entry yields 0.
  std::map<std::string, std::int64_t> reserved() {
    db::Session session = db::SessionLocal();
    services::Ctx ctx{session, org, branch, std::nullopt, "", "owner", {}};
    return services::reserved_map(ctx);
  }

  db::RowPtr tea, ali;
};

// The sale totals 3000, split into 1000 cash and 2000 on account over two instalments, so one
// cancellation has to reverse stock, cash, balance and plan together. The line remains on the
// cancelled document while its payments and instalments are gone from the reply.
TEST_P(DocCancel, ACancelledCreditSaleLeavesStockBalanceCashAndInstalmentsAsBeforeIt) {
  const auto sale =
      sell({{"lines", {{{"product_id", tea->id()}, {"qty", 3}}}},
            {"party_id", ali->id()},
            {"note", "Kooperatif"},
            {"payments",
             {{{"method", "nakit"}, {"amount", 1000}}, {{"method", "veresiye"}, {"amount", 2000}}}},
            {"installments", 2}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  const std::string id = sale.body["id"];
  ASSERT_EQ(instalments(id).size(), 2u);

  const auto reply = cancel(id, "Yanlış fiş");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["status"], "iptal");
  // The reason is appended to the existing note on a new line, so the text entered at the sale is
  // kept.
  EXPECT_EQ(reply.body["note"], "Kooperatif\nİPTAL: Yanlış fiş");
  EXPECT_EQ(reply.body["lines"].size(), 1u);
  EXPECT_EQ(reply.body["payments"], json::array());
  EXPECT_EQ(reply.body["installments"], json::array());
  EXPECT_EQ(reply.body["party_balance"], 0);
  EXPECT_EQ(stock(*tea), 10000);
  EXPECT_EQ(balance(*ali), 0);
  EXPECT_EQ(cash(account("kasa")), 0);
  EXPECT_TRUE(instalments(id).empty());

  db::Session session = db::SessionLocal();
  const auto audit =
      session.query(models::audit_log()).where("entity_id", id).where("action", "iptal").all();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]->text("detail"), sale.body["no"].get<std::string>() + ": Yanlış fiş");

  // Taken after the first cancellation, so it shows that the second attempt adds no further
  // reversal and no further audit row.
  const auto before = footprint();
  expect_refusal(cancel(id, "Yine"), 400, "Belge zaten iptal", "hata");
  EXPECT_EQ(footprint(), before);
}

// A reason made of spaces counts as missing, just like an empty one. The sale must remain
// completed with its one unit still out of stock, 10000 - 1000 = 9000.
TEST_P(DocCancel, ABlankReasonAnUnknownDocumentAndAMissingRightAreRefusedStoringNothing) {
  const auto sale = sell({{"lines", {{{"product_id", tea->id()}, {"qty", 1}}}}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  const std::string id = sale.body["id"];
  const auto before = footprint();
  expect_refusal(cancel(id, "  "), 400, "İptal sebebi yazın", "hata");
  expect_refusal(cancel(id, ""), 400, "İptal sebebi yazın", "hata");
  expect_refusal(cancel("yok-boyle-belge", "Hata"), 404, "Belge bulunamadı", "bulunamadi");
  expect_refusal(cancel(id, "Hata", cashier), 403, "Bu işlem için yetkiniz yok: Satış iptal / iade",
                 "yetki");
  EXPECT_EQ(footprint(), before);
  EXPECT_EQ(stored(models::documents(), id)->text("status"), "tamam");
  EXPECT_EQ(stock(*tea), 9000);
}

// The right to cancel sales does not reach documents of the buying side; those also need the right
// to buy. The same user is tried on both sides, so the refusals come from the document's type and
// not from a user who can cancel nothing.
TEST_P(DocCancel, UndoingAPurchaseOrASupplierOrderNeedsTheRightToBuy) {
  const db::RowPtr supplier = party("Toptancı");
  const db::RowPtr bought = purchase(supplier.get(), {{tea.get(), 5000, 4000, 667}});
  const db::RowPtr ordered = order("tsiparis", *supplier, {{tea.get(), 5000, 0, 0}});
  const std::string undoer = sign_in("Selin", "cashier", json::array({"sale.cancel"}));
  // Counted after the sign-in and the set-up documents, so the comparison covers just the three
  // refused calls.
  const auto before = footprint();
  const std::string refusal = "Bu işlem için yetkiniz yok: Alış faturası girme";
  expect_refusal(cancel(bought->id(), "Hata", undoer), 403, refusal, "yetki");
  expect_refusal(cancel(ordered->id(), "Hata", undoer), 403, refusal, "yetki");
  // The line id matches no line, yet a 403 is expected: the permission has to be decided before
  // the lines are looked at.
  expect_refusal(give_back(bought->id(), {{"lines", {{{"line_id", "x"}, {"qty", 1}}}}}, undoer),
                 403, refusal, "yetki");
  EXPECT_EQ(footprint(), before);

  // A sale and a customer order stay within `sale.cancel`.
  const auto sale = sell({{"lines", {{{"product_id", tea->id()}, {"qty", 1}}}}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  EXPECT_EQ(cancel(sale.body["id"], "Hata", undoer).status, 200);
  const db::RowPtr customer_order = order("siparis", *ali, {{tea.get(), 2000, 0, 0}});
  EXPECT_EQ(cancel(customer_order->id(), "Vazgeçti", undoer).status, 200);

  const std::string buyer =
      sign_in("Mert", "cashier", json::array({"sale.cancel", "purchase.make"}));
  const auto reply = cancel(bought->id(), "Yanlış tedarikçi", buyer);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(balance(*supplier), 0);
  // The purchase had raised stock from 10000 to 15000 and the sale in between was cancelled, so
  // undoing the purchase lands on 10000 again.
  EXPECT_EQ(stock(*tea), 10000);
  EXPECT_EQ(cancel(ordered->id(), "Vazgeçtik", buyer).status, 200);
  EXPECT_EQ(stored(models::documents(), ordered->id())->text("status"), "iptal");
}

// Two equal sales differ only in whether they were reported before cancellation. The unreported
// one needs no follow-up and its statuses become "yok"; the reported one must wait for its
// cancellation to be passed on to both systems. The queue then holds that document once, although
// two statuses on it are pending.
TEST_P(DocCancel, ACancelledReportedSaleWaitsInTheMinistryQueueForBothSystems) {
  const db::RowPtr drug = product("Fungisit", 25000, {{"takip", "bku"}, {"track_lot", false}});
  const db::RowPtr fertiliser = product("Gübre", 30000, {{"takip", "gts"}, {"track_lot", false}});
  receive(*drug, 5000);
  receive(*fertiliser, 5000);
  const json lines = {{{"product_id", drug->id()}, {"qty", 1}},
                      {{"product_id", fertiliser->id()}, {"qty", 1}}};
  const auto waiting = sell({{"lines", lines}});
  const auto reported = sell({{"lines", lines}});
  ASSERT_EQ(waiting.status, 200) << waiting.body;
  ASSERT_EQ(reported.status, 200) << reported.body;
  const std::string reported_id = reported.body["id"];
  // Each kind is reported by a separate call, since the sale carries one product for each and the
  // two statuses move independently.
  for (const char* kind : {"bku", "gts"}) {
    ASSERT_EQ(api->post("/api/docs/" + reported_id + "/regulatory",
                        {{"kind", kind}, {"ref", "R-1"}}, owner)
                  .status,
              200);
  }

  const auto unreported = cancel(waiting.body["id"], "Müşteri vazgeçti");
  ASSERT_EQ(unreported.status, 200) << unreported.body;
  EXPECT_EQ(unreported.body["bku_status"], "yok");
  EXPECT_EQ(unreported.body["gts_status"], "yok");
  const auto cancelled = cancel(reported_id, "Müşteri vazgeçti");
  ASSERT_EQ(cancelled.status, 200) << cancelled.body;
  EXPECT_EQ(cancelled.body["bku_status"], "iptal_bekliyor");
  EXPECT_EQ(cancelled.body["gts_status"], "iptal_bekliyor");

  const auto queue = api->get("/api/regulatory", owner);
  ASSERT_EQ(queue.status, 200) << queue.body;
  ASSERT_EQ(queue.body.size(), 1u);
  EXPECT_EQ(queue.body[0]["id"], reported_id);
}

// Of 10000 ordered the sale delivers 4000, which leaves 6000 reserved and the order partly
// delivered. Cancelling must take back all three effects: the status, the delivered quantity on
// the order line, and the reservation, which returns to 10000.
TEST_P(DocCancel, CancellingTheSaleThatDeliveredAnOrderOpensTheOrderAgain) {
  const db::RowPtr taken = order("siparis", *ali, {{tea.get(), 10000, 0, 0}});
  const auto sale =
      sell({{"lines", {{{"product_id", tea->id()}, {"qty", 4}}}}, {"order_id", taken->id()}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  EXPECT_EQ(stored(models::documents(), taken->id())->text("status"), "kismi");
  EXPECT_EQ(reserved()[tea->id()], 6000);

  ASSERT_EQ(cancel(sale.body["id"], "Yanlış sipariş").status, 200);
  EXPECT_EQ(stored(models::documents(), taken->id())->text("status"), "acik");
  db::Session session = db::SessionLocal();
  EXPECT_EQ(
      session.query(models::doc_lines()).where("doc_id", taken->id()).first()->integer("delivered"),
      0);
  EXPECT_EQ(reserved()[tea->id()], 10000);
}

// A quote is converted as a whole by the first sale made from it, even when that sells 1 of its 3
// units, whereas an order in the same position becomes "kismi".
TEST_P(DocCancel, AQuoteTurnedByASaleIsOpenAgainWhenTheSaleIsCancelled) {
  const db::RowPtr quote = order("teklif", *ali, {{tea.get(), 3000, 0, 0}});
  const auto sale =
      sell({{"lines", {{{"product_id", tea->id()}, {"qty", 1}}}}, {"order_id", quote->id()}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  EXPECT_EQ(stored(models::documents(), quote->id())->text("status"), "donustu");
  ASSERT_EQ(cancel(sale.body["id"], "Yanlış").status, 200);
  EXPECT_EQ(stored(models::documents(), quote->id())->text("status"), "acik");
}

// Six equal requests run at once, and the check for an already cancelled document must hold
// between them. If two passed it, the reason would be appended to the note twice and a second
// audit row would appear, so both are checked besides the reply codes.
TEST_P(DocCancel, OfCancellationsRacingForOneDocumentOnlyOneIsMade) {
  const auto sale = sell({{"lines", {{{"product_id", tea->id()}, {"qty", 1}}}}});
  ASSERT_EQ(sale.status, 200) << sale.body;
  const std::string path = "/api/docs/" + sale.body["id"].get<std::string>() + "/cancel";
  std::vector<test::ApiReply> replies(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    // The index is captured by value because the loop variable changes while threads run. Each
    // thread writes its own element of a vector sized beforehand, so no lock is needed, and the
    // replies are read after every thread has joined.
    threads.emplace_back([&, i] {
      replies[i] = test::ApiClient(server->client()).post(path, {{"reason", "Hata"}}, owner);
    });
  }
  for (std::thread& t : threads) t.join();
  int made = 0;
  for (const test::ApiReply& reply : replies) {
    if (reply.status == 200) {
      ++made;
    } else {
      expect_refusal(reply, 400, "Belge zaten iptal", "hata");
    }
  }
  EXPECT_EQ(made, 1);
  // The sale had no note, so the reason stands alone without a leading line break.
  EXPECT_EQ(stored(models::documents(), sale.body["id"])->text("note"), "İPTAL: Hata");
  db::Session session = db::SessionLocal();
  EXPECT_EQ(session.query(models::audit_log()).where("action", "iptal").count(), 1);
}

// Value-parameterised tests need an instantiation to run; this one repeats them on both databases,
// which matters most for the race above because the two lock differently.
INSTANTIATE_TEST_SUITE_P(Databases, DocCancel,
                         testing::Values(test::Backend::sqlite, test::Backend::postgres),
                         test::backend_name);

}  // namespace
}  // namespace market::api
