/*
 * Checks how the payments of a sale become cash moves, ledger entries and instalments. The
 * ApplyPayments tests queue a sale document with doc() and hand it to apply_payments with payment
 * terms and a rate source. pay() then commits and returns the document and the rows it led to as
 * JSON, while expect_refused expects an error and rolls the session back. Cash may exceed the
 * total and give change; credit goes on a party's account and so needs a party.
 */
#include "market/services/money/payments/sale_payments.hpp"

#include <gtest/gtest.h>

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/movement_sums.hpp"
#include "tests/services/shop_service_fixture.hpp"

namespace market::services {
namespace {

using nlohmann::json;
namespace models = db::models;

constexpr const char* DATE = "2026-11-08T10:00:00";
constexpr const char* NO = "STF0811202600001";

// Rate source handed to apply_payments: 32.5 for USD, and for other codes the error of a failed
// rate lookup, so a test can see it reach the caller.
double usd_only(const std::string& code) {
  if (code == "USD") return 32.5;
  throw core::BizError(code +
                       " kuru alınamadı. İnternet bağlantısını kontrol edin veya kuru elle "
                       "girin.");
}

PaymentTerms terms(std::vector<PaymentEntry> entries, std::optional<std::string> due = {},
                   std::int64_t installments = 1) {
  return PaymentTerms{std::move(entries), std::move(due), installments};
}

TEST(PaymentMethods, NameTheirLabelsAndTheAccountKindTheyBookInto) {
  // A method outside the known ones is labelled with its own text and booked to the cash account
  // kind, as bitcoin shows.
  const struct {
    const char* method;
    const char* label;
    const char* kind;
  } cases[] = {{"nakit", "Nakit", "kasa"},
               {"kart", "Kredi kartı", "pos"},
               {"havale", "Havale/EFT", "banka"},
               {"veresiye", "Veresiye", "kasa"},
               {"cek", "Çek", "kasa"},
               {"senet", "Senet", "kasa"},
               {"bitcoin", "bitcoin", "kasa"}};
  for (const auto& c : cases) {
    EXPECT_EQ(method_label(c.method), c.label);
    EXPECT_EQ(method_account_kind(c.method), c.kind);
  }
}

class ApplyPayments : public test::ShopServiceTest {
 protected:
  db::RowPtr party(const json& fields = json::object()) {
    json all = {{"name", "Ali Çiftçi"}};
    all.update(fields);
    return add(models::parties(), all);
  }

  // A sale document of `total` kuruş, queued in the session.
  db::RowPtr doc(std::int64_t total, const db::Row* p = nullptr) {
    // Without a party the document gets a null party_id and the retail customer's name.
    return ctx->create(models::documents(),
                       {{"doc_type", "satis"},
                        {"no", NO},
                        {"date", DATE},
                        {"party_id", p ? json(p->id()) : json()},
                        {"party_name", p ? p->text("name") : "Perakende müşteri"},
                        {"total", total}});
  }

  // Pays and commits; the rows the payments wrote.
  json pay(Ctx& c, std::int64_t total, const db::Row* p, const PaymentTerms& t) {
    // The document comes first because the rows written for the payments carry its id, by which
    // rows() finds them after the commit.
    db::RowPtr d = doc(total, p);
    apply_payments(c, *d, p, t, usd_only);
    session->commit();
    json out = to_dict(*d);
    out["cash"] = rows(models::cash_moves(), d->id(), "amount");
    out["ledger"] = rows(models::ledger(), d->id(), "amount");
    out["installments"] = rows(models::installments(), d->id(), "no");
    return out;
  }
  json pay(std::int64_t total, const db::Row* p, const PaymentTerms& t) {
    return pay(*ctx, total, p, t);
  }

  // Largest first, and the tests index into this order: money received or a debt comes at 0, and
  // change or a payment, being negative, after it. Instalments come with the last number first.
  json rows(const db::Table& table, const std::string& doc_id, const char* order) {
    json out = json::array();
    for (const auto& row :
         ctx->q(table, false).where("doc_id", doc_id).order_by(order, db::Order::desc).all()) {
      out.push_back(to_dict(*row));
    }
    return out;
  }

  // The document is made through the fixture's context and only the payments run under c, so c can
  // lack a permission. The counts are taken before the attempt and again after the rollback; a
  // difference would mean that part of the work had been committed before the refusal.
  void expect_refused(Ctx& c, std::int64_t total, const db::Row* p, const PaymentTerms& t,
                      const std::string& message, const std::string& code = "hata",
                      int status = 400) {
    const std::int64_t moves = ctx->q(models::cash_moves()).count();
    const std::int64_t entries = ctx->q(models::ledger()).count();
    try {
      db::RowPtr d = doc(total, p);
      apply_payments(c, *d, p, t, usd_only);
      ADD_FAILURE() << "accepted, expected: " << message;
    } catch (const core::BizError& e) {
      EXPECT_EQ(e.msg, message);
      EXPECT_EQ(e.code, code);
      EXPECT_EQ(e.status, status);
    }
    // Drops the queued document and whatever was written before the refusal, so the next case
    // starts from the same state.
    session->rollback();
    EXPECT_EQ(ctx->q(models::cash_moves()).count(), moves);
    EXPECT_EQ(ctx->q(models::ledger()).count(), entries);
  }
  void expect_refused(std::int64_t total, const db::Row* p, const PaymentTerms& t,
                      const std::string& message, const std::string& code = "hata") {
    expect_refused(*ctx, total, p, t, message, code);
  }
};

TEST_P(ApplyPayments, CashAtTheSaleTotalLeavesThePartysBalanceAlone) {
  db::RowPtr ali = party();
  // The ledger gets the full sale as a debt and the payment as a credit, 1500 - 1500 = 0, so the
  // sale shows on the party's account even though nothing is owed.
  const json out = pay(1500, ali.get(), terms({{"nakit", 1500, std::nullopt}}));
  EXPECT_EQ(out["paid"], 1500);
  EXPECT_EQ(out["credit"], 0);
  EXPECT_TRUE(out["due_date"].is_null());
  ASSERT_EQ(out["cash"].size(), 1u);
  EXPECT_EQ(out["cash"][0]["account_id"], account("kasa"));
  EXPECT_EQ(out["cash"][0]["amount"], 1500);
  EXPECT_EQ(out["cash"][0]["kind"], "satis");
  EXPECT_EQ(out["cash"][0]["method"], "nakit");
  EXPECT_EQ(out["cash"][0]["date"], DATE);
  EXPECT_EQ(out["cash"][0]["party_id"], ali->id());
  EXPECT_EQ(out["cash"][0]["description"], std::string(NO) + " Ali Çiftçi");
  EXPECT_EQ(out["cash"][0]["user_name"], "Ayşe");
  ASSERT_EQ(out["ledger"].size(), 2u);
  EXPECT_EQ(out["ledger"][0]["amount"], 1500);
  EXPECT_EQ(out["ledger"][0]["kind"], "satis");
  EXPECT_EQ(out["ledger"][0]["description"], std::string("Satış ") + NO);
  EXPECT_EQ(out["ledger"][1]["amount"], -1500);
  EXPECT_EQ(out["ledger"][1]["kind"], "tahsilat");
  EXPECT_EQ(out["ledger"][1]["description"], std::string("Satış ödemesi ") + NO);
  EXPECT_EQ(out["ledger"][1]["fx_amount"], 0);
  EXPECT_TRUE(out["installments"].empty());
  EXPECT_EQ(party_balance(*ctx, ali->id()), 0);
}

TEST_P(ApplyPayments, ChangeLeavesTheCashDrawer) {
  // An empty method counts as cash: 2000 goes in, 500 comes out as its own move, and paid holds
  // the net 1500. Without a party no ledger entry is written.
  const json out = pay(1500, nullptr, terms({{"", 2000, std::nullopt}}));
  EXPECT_EQ(out["paid"], 1500);
  ASSERT_EQ(out["cash"].size(), 2u);
  EXPECT_EQ(out["cash"][0]["amount"], 2000);
  EXPECT_EQ(out["cash"][0]["description"], std::string(NO) + " Perakende müşteri");
  EXPECT_EQ(out["cash"][1]["amount"], -500);
  EXPECT_EQ(out["cash"][1]["account_id"], account("kasa"));
  EXPECT_EQ(out["cash"][1]["method"], "nakit");
  EXPECT_TRUE(out["cash"][1]["party_id"].is_null());
  EXPECT_EQ(out["cash"][1]["description"], std::string(NO) + " para üstü");
  EXPECT_TRUE(out["ledger"].empty());
}

TEST_P(ApplyPayments, EachMethodBooksIntoItsAccountKindOrTheNamedAccount) {
  // Of seven entries five are booked, as amounts of zero or less are passed over. The text "150"
  // is taken as 150 kuruş. A named account overrides the method's kind, so banka gets 200 + 250 =
  // 450 and kasa 100 + 150 = 250.
  const json out = pay(1000, nullptr,
                       terms({{"kart", 300, std::nullopt},
                              {"havale", 200, std::nullopt},
                              {"cek", 100, std::nullopt},
                              {"nakit", 0, std::nullopt},
                              {"nakit", -50, std::nullopt},
                              {"senet", "150", std::nullopt},
                              {"nakit", 250, account("banka")}}));
  EXPECT_EQ(out["paid"], 1000);
  std::map<std::string, std::int64_t> by_account;
  for (const json& move : out["cash"])
    by_account[move["account_id"]] += move["amount"].get<std::int64_t>();
  EXPECT_EQ(by_account,
            (std::map<std::string, std::int64_t>{
                {account("pos"), 300}, {account("banka"), 450}, {account("kasa"), 250}}));
  EXPECT_EQ(out["cash"].size(), 5u);
}

TEST_P(ApplyPayments, RefusesPaymentsThatDoNotAddUp) {
  db::RowPtr ali = party();
  const std::string other_org_account =
      add(models::cash_accounts(), {{"name", "Yabancı"}, {"org_id", "other"}})->id();
  // Change can come only out of cash tendered: the 200 over from a card is refused even with a
  // cash entry of 0 beside it. With credit in the terms no change is given, so 600 + 500 against
  // 1000 fails although the cash would cover the 100.
  const struct {
    const char* rule;
    std::int64_t total;
    PaymentTerms terms;
    std::string message;
  } cases[] = {
      {"too little", 1500, terms({{"nakit", 1000, std::nullopt}, {"kart", 0, std::nullopt}}),
       "Ödeme eksik: 5,00 ₺"},
      {"a card overpayment", 1000, terms({{"kart", 1200, std::nullopt}}),
       "Ödeme tutarı satış tutarını aşıyor"},
      {"change beyond the cash tendered", 1000,
       terms({{"nakit", 0, std::nullopt}, {"kart", 1200, std::nullopt}}),
       "Ödeme tutarı satış tutarını aşıyor"},
      {"credit beyond what is left to pay", 1000,
       terms({{"nakit", 0, std::nullopt}, {"veresiye", 1500, std::nullopt}}),
       "Ödeme tutarı satış tutarını aşıyor"},
      {"cash change on top of credit", 1000,
       terms({{"nakit", 600, std::nullopt}, {"veresiye", 500, std::nullopt}}),
       "Ödeme tutarı satış tutarını aşıyor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refused(c.total, ali.get(), c.terms, c.message);
  }
  // An account of another organisation is reported as not found rather than as forbidden.
  expect_refused(*ctx, 1000, nullptr, terms({{"nakit", 1000, other_org_account}}),
                 "Hesap bulunamadı", "bulunamadi", 404);
}

TEST_P(ApplyPayments, CreditGoesOnTheAccountWithOneInstalmentDueToday) {
  db::RowPtr ali = party();
  // 1500 is booked as debt and 500 as payment, leaving 1000 owed. Credit makes no cash move. The
  // document and ledger keep a null due date, while the instalment falls back to the shop's
  // current day.
  const json out =
      pay(1500, ali.get(), terms({{"nakit", 500, std::nullopt}, {"veresiye", 1000, std::nullopt}}));
  EXPECT_EQ(out["paid"], 500);
  EXPECT_EQ(out["credit"], 1000);
  EXPECT_TRUE(out["due_date"].is_null());
  ASSERT_EQ(out["ledger"].size(), 2u);
  EXPECT_EQ(out["ledger"][0]["amount"], 1500);
  EXPECT_TRUE(out["ledger"][0]["due_date"].is_null());
  EXPECT_EQ(out["ledger"][1]["amount"], -500);
  ASSERT_EQ(out["cash"].size(), 1u);
  ASSERT_EQ(out["installments"].size(), 1u);
  EXPECT_EQ(out["installments"][0]["no"], 1);
  EXPECT_EQ(out["installments"][0]["due_date"], "2026-11-08");
  EXPECT_EQ(out["installments"][0]["amount"], 1000);
  EXPECT_EQ(out["installments"][0]["paid"], 0);
  EXPECT_EQ(out["installments"][0]["party_id"], ali->id());
  EXPECT_EQ(party_balance(*ctx, ali->id()), 1000);
}

TEST_P(ApplyPayments, ACreditPlanInThreeFromTheEndOfJanuary) {
  db::RowPtr ali = party();
  // The due date given is that of the first instalment. No money changes hands, so the ledger
  // holds the debt alone, and the remainder of 1000 / 3 lands on number 3.
  const json out = pay(1000, ali.get(), terms({{"veresiye", 1000, std::nullopt}}, "2026-01-31", 3));
  EXPECT_EQ(out["due_date"], "2026-01-31");
  EXPECT_EQ(out["ledger"][0]["due_date"], "2026-01-31");
  EXPECT_EQ(out["ledger"].size(), 1u);
  json plan = json::array();
  for (const json& i : out["installments"]) plan.push_back({i["no"], i["due_date"], i["amount"]});
  EXPECT_EQ(plan, json({{3, "2026-03-31", 334}, {2, "2026-02-28", 333}, {1, "2026-01-31", 333}}));
}

TEST_P(ApplyPayments, TheCreditLimitIsReachedButNotPassed) {
  db::RowPtr ali = party({{"credit_limit", 5000}});
  add(models::ledger(),
      {{"party_id", ali->id()}, {"amount", 4000}, {"kind", "acilis"}, {"date", DATE}});
  // 4000 is owed already: 1001 more makes 5001 and passes the limit of 5000, while 1000 more meets
  // it exactly.
  expect_refused(1001, ali.get(), terms({{"veresiye", 1001, std::nullopt}}),
                 "Ali Çiftçi kredi limitini aşıyor (limit 50,00 ₺)", "limit");
  pay(1000, ali.get(), terms({{"veresiye", 1000, std::nullopt}}));
  EXPECT_EQ(party_balance(*ctx, ali->id()), 5000);
}

TEST_P(ApplyPayments, CreditNeedsItsPermissionACustomerAndAValidPlan) {
  db::RowPtr ali = party();
  // This context may sell but not on credit; the refusal is a 403, unlike the faults in the terms
  // below, which give 400.
  Ctx cashier = ctx_with({"sale.make"});
  expect_refused(cashier, 1000, ali.get(), terms({{"veresiye", 1000, std::nullopt}}),
                 "Bu işlem için yetkiniz yok: Veresiye (açık hesap) satış", "yetki", 403);
  const auto credit = [](std::optional<std::string> due, std::int64_t n) {
    return terms({{"veresiye", 1000, std::nullopt}}, std::move(due), n);
  };
  // These run under the fixture's own context, so the permission is not what refuses them. A null
  // party stands for the retail customer, and 121 is one above the longest plan allowed.
  const struct {
    const char* rule;
    const db::Row* party;
    PaymentTerms terms;
    std::string message;
  } cases[] = {
      {"the retail customer, even for the owner", nullptr, credit({}, 1),
       "Veresiye satış için müşteri (cari) seçin"},
      {"a due date of another form", ali.get(), credit("31.01.2026", 1),
       "Vade tarihi geçersiz: 31.01.2026 (YYYY-AA-GG olmalı)"},
      {"a date that does not exist", ali.get(), credit("2026-02-30", 3),
       "Vade tarihi geçersiz: 2026-02-30 (YYYY-AA-GG olmalı)"},
      {"more than ten years of instalments", ali.get(), credit("2026-01-31", 121),
       "Taksit sayısı en fazla 120 olabilir (10 yıllık plan)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refused(1000, c.party, c.terms, c.message);
  }
}

TEST_P(ApplyPayments, AForeignCurrencyPartyGetsShadowAmountsAtTheSellingRate) {
  db::RowPtr dealer = party({{"currency", "USD"}});
  // 65000 / 32.5 = 2000 for the debt and -32500 / 32.5 = -1000 for the cash payment. The rate used
  // is kept on the document.
  const json out = pay(65000, dealer.get(),
                       terms({{"nakit", 32500, std::nullopt}, {"veresiye", 32500, std::nullopt}}));
  EXPECT_EQ(out["fx_code"], "USD");
  EXPECT_EQ(out["fx_rate"], 32.5);
  EXPECT_EQ(out["ledger"][0]["fx_code"], "USD");
  EXPECT_EQ(out["ledger"][0]["fx_amount"], 2000);
  EXPECT_EQ(out["ledger"][1]["fx_amount"], -1000);
  db::RowPtr euro = party({{"currency", "EUR"}});
  // The sale is paid in full in cash, yet the failed rate lookup still refuses it, since the
  // party's currency needs a rate.
  expect_refused(1000, euro.get(), terms({{"nakit", 1000, std::nullopt}}),
                 "EUR kuru alınamadı. İnternet bağlantısını kontrol edin veya kuru elle girin.");
}

MARKET_BOTH_DATABASES(ApplyPayments);

}  // namespace
}  // namespace market::services
