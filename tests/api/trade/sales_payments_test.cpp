/*
 * Pays for sales by cash, card, transfer and credit and checks the payment entries, the customer's
 * ledger, instalment plans and foreign currency amounts, as well as the refusals. basket()
 * supplies a line of one product priced 1500; tests that need another total give a price on the
 * line. Amounts are hundredths of a lira, so 500 reads as 5,00 ₺ in messages. The last test
 * follows the hooks that run after a committed sale.
 */
#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/after_write.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

class SalePayments : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    // The product is never received, so each sale takes its stock below zero.
    set_branch_settings({{"eksi_stok", true}});
    goods = product("Yem", 1500, {{"track_lot", false}});
  }

  json basket(std::int64_t units) {
    return json::array({{{"product_id", goods->id()}, {"qty", units}}});
  }

  db::RowPtr goods;
};

TEST_P(SalePayments, ASplitPaymentGivesChangeFromTheDrawer) {
  const auto reply =
      sell({{"lines", basket(1)},
            {"payments",
             {{{"method", "kart"}, {"amount", 1000}}, {{"method", "nakit"}, {"amount", 1000}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["paid"], 1500);
  const json& payments = reply.body["payments"];
  // 2000 is paid for 1500, and the 500 of change becomes a third entry that leaves the cash
  // account: 1000 + 1000 - 500 = 1500.
  ASSERT_EQ(payments.size(), 3u);
  EXPECT_EQ(payments[0]["account_id"], account("pos"));
  EXPECT_EQ(payments[0]["amount"], 1000);
  EXPECT_EQ(payments[0]["method"], "kart");
  EXPECT_EQ(payments[1]["account_id"], account("kasa"));
  EXPECT_EQ(payments[1]["amount"], 1000);
  EXPECT_EQ(payments[2]["account_id"], account("kasa"));
  EXPECT_EQ(payments[2]["amount"], -500);
  EXPECT_EQ(payments[2]["description"], std::string(FIRST_NO) + " para üstü");
}

TEST_P(SalePayments, OverpaymentsThatAreNotCashAreRefused) {
  const db::RowPtr ali = party("Ali");
  // Only cash can give change. A cash entry of 0 beside the card or the credit does not lift the
  // rule, since there is no cash to hand back.
  const struct {
    const char* rule;
    json payments;
    std::string detail;
  } cases[] = {
      {"by card", {{{"method", "kart"}, {"amount", 1700}}}, "Ödeme tutarı satış tutarını aşıyor"},
      {"by card beside an empty cash entry",
       {{{"method", "nakit"}, {"amount", 0}}, {{"method", "kart"}, {"amount", 1700}}},
       "Ödeme tutarı satış tutarını aşıyor"},
      {"by credit beside an empty cash entry",
       {{{"method", "nakit"}, {"amount", 0}}, {{"method", "veresiye"}, {"amount", 5000}}},
       "Ödeme tutarı satış tutarını aşıyor"},
      {"too little", {{{"method", "nakit"}, {"amount", 1000}}}, "Ödeme eksik: 5,00 ₺"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refusal(sell({{"lines", basket(1)}, {"party_id", ali->id()}, {"payments", c.payments}}),
                   400, c.detail, "hata");
  }
  // A refused sale must leave no document, ledger row or stock change, and the next good sale must
  // still get the first number.
  EXPECT_EQ(count(models::documents()), 0);
  EXPECT_EQ(count(models::ledger()), 0);
  EXPECT_EQ(stock(*goods), 0);
  EXPECT_EQ(sell({{"lines", basket(1)}}).body["no"], FIRST_NO) << "no number was used up";
}

TEST_P(SalePayments, ACreditSaleIsRefusedOverTheLimitAndAcceptedAtIt) {
  const db::RowPtr ali = party("Ali Çiftçi", {{"credit_limit", 5000}});
  // The opening debt of 4000 leaves 1000 of the 5000 limit: a sale of 1001 would reach 5001 and is
  // refused, one of 1000 ends exactly at 5000 and passes.
  add(models::ledger(), {{"party_id", ali->id()},
                         {"amount", 4000},
                         {"kind", "acilis"},
                         {"date", "2026-10-01T09:00:00"}});
  const auto on_credit = [&](std::int64_t amount) {
    return json{{"lines", {{{"product_id", goods->id()}, {"qty", 1}, {"price", amount}}}},
                {"party_id", ali->id()},
                {"payments", {{{"method", "veresiye"}, {"amount", amount}}}}};
  };
  expect_refusal(sell(on_credit(1001), owner), 400,
                 "Ali Çiftçi kredi limitini aşıyor (limit 50,00 ₺)", "limit");
  const auto reply = sell(on_credit(1000), owner);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["credit"], 1000);
  EXPECT_EQ(reply.body["paid"], 0);
  EXPECT_EQ(reply.body["party_balance"], 5000);
  EXPECT_TRUE(reply.body["payments"].empty());
  ASSERT_EQ(reply.body["installments"].size(), 1u);
  // No due date was sent, so the single instalment falls due on the day of the sale.
  EXPECT_EQ(reply.body["installments"][0]["due_date"], "2026-11-08");
  const json ledger = rows_of(models::ledger(), reply.body["id"]);
  // Nothing was paid, so the sale's debit stands alone without a payment row.
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["amount"], 1000);
  EXPECT_EQ(ledger[0]["description"], std::string("Satış ") + FIRST_NO);

  expect_refusal(
      sell({{"lines", basket(1)}, {"payments", {{{"method", "veresiye"}, {"amount", 1500}}}}},
           owner),
      400, "Veresiye satış için müşteri (cari) seçin", "hata");
  // The clerk may sell but not on credit. The customer is already at the limit, so the 403 also
  // shows that the right is checked before the limit.
  const std::string clerk = sign_in("Stajyer", "misafir", {"sale.make"});
  expect_refusal(sell({{"lines", basket(1)},
                       {"party_id", ali->id()},
                       {"payments", {{{"method", "veresiye"}, {"amount", 1500}}}}},
                      clerk),
                 403, "Bu işlem için yetkiniz yok: Veresiye (açık hesap) satış", "yetki");
}

TEST_P(SalePayments, AnInstalmentPlanOfAThousandInThreeFromTheEndOfJanuary) {
  const db::RowPtr ali = party("Ali");
  const auto reply = sell({{"lines", {{{"product_id", goods->id()}, {"qty", 1}, {"price", 1000}}}},
                           {"party_id", ali->id()},
                           {"payments", {{{"method", "veresiye"}, {"amount", 1000}}}},
                           {"due_date", "2026-01-31"},
                           {"installments", 3}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["due_date"], "2026-01-31");
  json plan = json::array();
  for (const json& i : reply.body["installments"]) {
    plan.push_back({i["no"], i["due_date"], i["amount"], i["paid"]});
  }
  // 1000 / 3 is 333, and the last instalment takes the remainder, 334. Dates are counted from the
  // first one: February is cut to the 28th, yet March returns to the 31st, which adding a month to
  // 28 February would not give.
  EXPECT_EQ(
      plan,
      json({{1, "2026-01-31", 333, 0}, {2, "2026-02-28", 333, 0}, {3, "2026-03-31", 334, 0}}));

  const struct {
    json due_date;
    json installments;
    std::string detail;
  } refused[] = {
      {"31/01/2026", 1, "Vade tarihi geçersiz: 31/01/2026 (YYYY-AA-GG olmalı)"},
      {"2026-01-31", 121, "Taksit sayısı en fazla 120 olabilir (10 yıllık plan)"},
  };
  for (const auto& c : refused) {
    expect_refusal(sell({{"lines", {{{"product_id", goods->id()}, {"qty", 1}, {"price", 1000}}}},
                         {"party_id", ali->id()},
                         {"payments", {{{"method", "veresiye"}, {"amount", 1000}}}},
                         {"due_date", c.due_date},
                         {"installments", c.installments}}),
                   400, c.detail, "hata");
  }
  // 1000 / 120 is 8, so 119 instalments take 952 and the last takes 48. From 8 November 2026, 119
  // months later is 8 October 2036.
  const auto ten_years =
      sell({{"lines", {{{"product_id", goods->id()}, {"qty", 1}, {"price", 1000}}}},
            {"party_id", ali->id()},
            {"payments", {{{"method", "veresiye"}, {"amount", 1000}}}},
            {"installments", 120}});
  ASSERT_EQ(ten_years.status, 200) << ten_years.body;
  EXPECT_EQ(ten_years.body["installments"].size(), 120u);
  EXPECT_EQ(ten_years.body["installments"][119]["due_date"], "2036-10-08");
  EXPECT_EQ(ten_years.body["installments"][119]["amount"], 1000 - 8 * 119);
}

TEST_P(SalePayments, AForeignCurrencyCustomerGetsShadowAmountsAtTheTypedRate) {
  // The rate has to be stored before the sale, which converts with it: 65000 / 32.5 = 2000 for the
  // sale and 16250 / 32.5 = 500 for the part paid. The lira balance is 65000 - 16250 = 48750.
  const auto rates = api->post("/api/fx/manual", {{"USD", "32,5"}}, owner);
  ASSERT_EQ(rates.status, 200) << rates.body;
  const db::RowPtr dealer = party("Dış Ticaret", {{"currency", "USD"}});
  const auto reply = sell(
      {{"lines", {{{"product_id", goods->id()}, {"qty", 1}, {"price", 65000}}}},
       {"party_id", dealer->id()},
       {"payments",
        {{{"method", "havale"}, {"amount", 16250}}, {{"method", "veresiye"}, {"amount", 48750}}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["fx_code"], "USD");
  EXPECT_EQ(reply.body["fx_rate"], 32.5);
  EXPECT_EQ(reply.body["party_balance"], 48750);
  const json ledger = rows_of(models::ledger(), reply.body["id"]);
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[0]["fx_code"], "USD");
  EXPECT_EQ(ledger[0]["fx_amount"], 2000);
  EXPECT_EQ(ledger[1]["fx_amount"], -500);
  EXPECT_EQ(reply.body["payments"][0]["account_id"], account("banka"));

  // No euro rate was entered, so the sale is refused instead of being saved without its shadow
  // amounts.
  const db::RowPtr euro = party("Avrupa", {{"currency", "EUR"}});
  expect_refusal(sell({{"lines", basket(1)}, {"party_id", euro->id()}}), 400,
                 "EUR kuru alınamadı. İnternet bağlantısını kontrol edin veya kuru elle girin.",
                 "hata");
}

TEST_P(SalePayments, ASaleToAPartyWithoutPaymentsIsPaidInCashAndLeavesItsBalance) {
  const db::RowPtr ali = party("Ali");
  // Without a payments field the full 2 * 1500 counts as cash. The ledger still gets both the sale
  // and its payment, which cancel out to a balance of 0.
  const auto reply = sell({{"lines", basket(2)}, {"party_id", ali->id()}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["paid"], 3000);
  EXPECT_EQ(reply.body["party_balance"], 0);
  EXPECT_TRUE(reply.body["due_date"].is_null());
  const json ledger = rows_of(models::ledger(), reply.body["id"]);
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[0]["amount"], 3000);
  EXPECT_EQ(ledger[1]["amount"], -3000);
  EXPECT_EQ(ledger[1]["kind"], "tahsilat");
}

TEST_P(SalePayments, TheAfterWriteHooksRunOnceForEachSaleThatCommitted) {
  int calls = 0;
  // The hook holds a reference to calls, so calls is declared first and outlives the registration.
  const services::WriteHookRegistration hook = services::on_after_write([&] { ++calls; });
  EXPECT_EQ(sell({{"lines", basket(1)}}).status, 200);
  EXPECT_EQ(calls, 1);
  // Neither an empty basket nor a payment of 10 towards 1500 commits, so the count stays at 1.
  EXPECT_EQ(sell({{"lines", json::array()}}).status, 400);
  EXPECT_EQ(sell({{"lines", basket(1)}, {"payments", {{{"amount", 10}}}}}).status, 400);
  EXPECT_EQ(calls, 1);
  // One hook throws, but the sale still answers 200 and the counting hook still runs.
  const services::WriteHookRegistration failing =
      services::on_after_write([] { throw std::runtime_error("uyuyor"); });
  EXPECT_EQ(sell({{"lines", basket(1)}}).status, 200) << "a failing hook does not fail the sale";
  EXPECT_EQ(calls, 2);
}

MARKET_BOTH_DATABASES(SalePayments);

}  // namespace
}  // namespace market::api
