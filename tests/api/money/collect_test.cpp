/*
 * Drives POST /api/cash/collect and checks both the reply and what it leaves behind: a cash move,
 * a ledger entry, an audit row and the paid amounts of the party's instalments. Money taken in is
 * a positive cash move and a negative ledger entry of the same size, and a payment out has both
 * signs turned. The tests add their parties and instalments through the fixture, send the request,
 * then read the tables back, so an expected balance counts only what that test itself put on the
 * ledger. The last tests cover refusals, collections running in parallel and the instalment list
 * that shows the outcome.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/money/cash_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

class Collections : public test::CashTest {
 protected:
  test::ApiReply collect(const json& body) { return post("/api/cash/collect", body); }
};

// The sale of 3000 is split into three instalments of 1000. Collecting 1500 fills the first, puts
// the remaining 500 on the second and leaves the third untouched, while the party still owes 3000
// - 1500 = 1500.
TEST_P(Collections, ACollectionSettlesACreditSalesInstalmentsOldestFirst) {
  const db::RowPtr ali = party("Ali Çiftçi");
  const auto plan = credit_sale(ali->id(), 3000, 3, "2026-11-08");
  ASSERT_EQ(plan.size(), 3u);

  const auto reply = collect({{"party_id", ali->id()}, {"amount", 1500}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, json({{"ok", true}, {"balance", 1500}}));
  EXPECT_EQ(paid_of(ali->id()), (std::vector<std::int64_t>{1000, 500, 0}));

  // back() picks the newest row, so these reads hold only as long as nothing else writes to the
  // table between the collection and here. The request named no account, method or date; the
  // values below are the defaults, with the date taken from the shop's clock.
  const json move = all(models::cash_moves()).back();
  EXPECT_EQ(move["account_id"], account("kasa"));
  EXPECT_EQ(move["amount"], 1500);
  EXPECT_EQ(move["kind"], "tahsilat");
  EXPECT_EQ(move["method"], "nakit");
  EXPECT_EQ(move["party_id"], ali->id());
  EXPECT_EQ(move["date"], "2026-11-08T10:00:00");
  EXPECT_EQ(move["description"], "Tahsilat — Ali Çiftçi");
  const json entry = all(models::ledger()).back();
  EXPECT_EQ(entry["amount"], -1500);
  EXPECT_EQ(entry["kind"], "tahsilat");
  EXPECT_EQ(entry["cash_move_id"], move["id"]);
  EXPECT_EQ(entry["description"], "Tahsilat");
  // A party without a foreign currency gets an empty code and a zero amount here.
  EXPECT_EQ(entry["fx_code"], "");
  EXPECT_EQ(entry["fx_amount"], 0);
  const json audit = all(models::audit_log()).back();
  EXPECT_EQ(audit["action"], "tahsilat");
  EXPECT_EQ(audit["entity"], "parties");
  EXPECT_EQ(audit["entity_id"], ali->id());
  // Amounts are whole numbers of hundredths, so 1500 is written out as 15,00.
  EXPECT_EQ(audit["detail"], "Ali Çiftçi 15,00 ₺ nakit");
}

// The instalments are added without a sale behind them, so the ledger starts at zero and the
// balance is simply minus the amount collected. With April chosen, 1500 fills April's 1000 first
// and the other 500 falls back to March. Of 2600, the instalments can absorb 2000; the remaining
// 600 shows up only in the balance.
TEST_P(Collections, TheChosenInstalmentIsSettledFirstAndWhatIsBeyondTheOpenOnesStaysOnTheLedger) {
  const struct {
    const char* rule;
    std::int64_t amount;
    bool choose_april;
    std::vector<std::int64_t> paid;
    std::int64_t balance;
  } cases[] = {
      {"oldest first", 1500, false, {1000, 500}, -1500},
      {"the chosen April first", 1500, true, {500, 1000}, -1500},
      {"more than all open", 2600, false, {1000, 1000}, -2600},
  };
  for (const auto& c : cases) {
    // A new party for each case keeps the settlements of one case out of the next.
    const db::RowPtr p = party(c.rule);
    instalment(p->id(), "2027-03-10", 1000);
    const std::string april = instalment(p->id(), "2027-04-10", 1000);
    json body = {{"party_id", p->id()}, {"amount", c.amount}};
    if (c.choose_april) body["installment_id"] = april;
    const auto reply = collect(body);
    ASSERT_EQ(reply.status, 200) << c.rule << " " << reply.body;
    EXPECT_EQ(reply.body["balance"], c.balance) << c.rule;
    EXPECT_EQ(paid_of(p->id()), c.paid) << c.rule;
  }
}

// The open instalment is there to show that direction "odeme" leaves it alone: it stays at 0 paid
// although 700 would have covered most of it.
TEST_P(Collections, APaymentToASupplierRaisesItsBalanceAndSettlesNothing) {
  const db::RowPtr supplier = party("Toptancı");
  instalment(supplier->id(), "2027-03-10", 1000);
  const auto reply = collect({{"party_id", supplier->id()},
                              {"amount", 700},
                              {"direction", "odeme"},
                              {"method", "havale"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["balance"], 700);
  EXPECT_EQ(paid_of(supplier->id()), std::vector<std::int64_t>{0});
  const json move = all(models::cash_moves()).back();
  EXPECT_EQ(move["amount"], -700);
  EXPECT_EQ(move["kind"], "odeme");
  // No account is named, so the method decides: "havale" lands in the bank account, where cash
  // went to the drawer.
  EXPECT_EQ(move["account_id"], account("banka"));
  EXPECT_EQ(move["description"], "Ödeme — Toptancı");
  EXPECT_EQ(all(models::ledger()).back()["amount"], 700);
  EXPECT_EQ(all(models::audit_log()).back()["action"], "odeme");
}

TEST_P(Collections, AForeignCurrencyPartysEntryCarriesItsShadowAtTheGivenOrCurrentRate) {
  // The rate is typed with a decimal comma. At 32.5 a collection of 65000 is worth 65000 / 32.5 =
  // 2000 in the party's currency, with the same sign as the ledger amount.
  ASSERT_EQ(post("/api/fx/manual", {{"USD", "32,5"}}).status, 200);
  const db::RowPtr dealer = party("Dış Ticaret", {{"currency", "USD"}});
  ASSERT_EQ(collect({{"party_id", dealer->id()}, {"amount", 65000}}).status, 200);
  json entry = all(models::ledger()).back();
  EXPECT_EQ(entry["fx_code"], "USD");
  EXPECT_EQ(entry["fx_amount"], -2000);

  // A rate in the request wins over the current one: 10000 / 40 = 250. It applies to that request
  // alone, as the next payment is again converted at 32.5: 6500 / 32.5 = 200.
  ASSERT_EQ(collect({{"party_id", dealer->id()}, {"amount", 10000}, {"fx_rate", 40}}).status, 200);
  EXPECT_EQ(all(models::ledger()).back()["fx_amount"], -250);
  ASSERT_EQ(collect({{"party_id", dealer->id()}, {"amount", 6500}, {"direction", "odeme"}}).status,
            200);
  EXPECT_EQ(all(models::ledger()).back()["fx_amount"], 200);

  // The rate is above zero, yet dividing by it gives a number far beyond 64 bits, so a check for a
  // positive rate would not be enough.
  expect_refusal(collect({{"party_id", dealer->id()}, {"amount", 6500}, {"fx_rate", 1e-300}}), 400,
                 "Kur geçersiz", "hata");

  // Only USD was given a rate, so there is none to convert EUR with. The count taken before the
  // request proves that the refusal comes without a cash move being left behind.
  const db::RowPtr euro = party("Avrupa", {{"currency", "EUR"}});
  const std::int64_t moves = count(models::cash_moves());
  expect_refusal(collect({{"party_id", euro->id()}, {"amount", 1000}}), 400,
                 "EUR kuru alınamadı. İnternet bağlantısını kontrol edin veya kuru elle girin.",
                 "hata");
  EXPECT_EQ(count(models::cash_moves()), moves);
}

TEST_P(Collections, ARefusedCollectionStoresNothing) {
  const db::RowPtr ali = party("Ali");
  const std::string foreign = other_branch_drawer();
  const std::string guest = sign_in("Misafir", "misafir", {"reports.view"});
  const json ok = {{"party_id", ali->id()}, {"amount", 1000}};
  // Starts from a body that would be accepted and replaces single fields, so a refusal can only
  // come from the field that was changed.
  const auto with = [&](const json& changes) {
    json body = ok;
    body.update(changes);
    return body;
  };
  const struct {
    const char* rule;
    json body;
    std::string token;
    int status;
    std::string detail, code;
  } cases[] = {
      {"no permission", ok, guest, 403,
       "Bu işlem için yetkiniz yok: Kasa / banka hareketi, tahsilat, ödeme", "yetki"},
      {"no party", with({{"party_id", "yok"}}), owner, 404, "Cari bulunamadı", "bulunamadi"},
      {"no amount", with({{"amount", 0}}), owner, 400, "Tutar girin", "hata"},
      {"a negative amount", with({{"amount", -5}}), owner, 400, "Tutar girin", "hata"},
      {"a direction of its own", with({{"direction", "iade"}}), owner, 400,
       "Geçersiz yön: iade (tahsilat veya odeme olmalı)", "hata"},
      {"a date that is none", with({{"date", "yarın"}}), owner, 400,
       "Tarih geçersiz: yarın (örnek: 2026-11-08 veya 2026-11-08T10:00:00)", "hata"},
      {"a day February lacks", with({{"date", "2026-02-30"}}), owner, 400,
       "Tarih geçersiz: 2026-02-30 (örnek: 2026-11-08 veya 2026-11-08T10:00:00)", "hata"},
      {"an hour past the day", with({{"date", "2026-11-08T24:00:00"}}), owner, 400,
       "Tarih geçersiz: 2026-11-08T24:00:00 (örnek: 2026-11-08 veya 2026-11-08T10:00:00)", "hata"},
      {"another branch's drawer", with({{"account_id", foreign}}), owner, 403,
       "Hesap bu şubenin değil", "hata"},
      {"an unknown account", with({{"account_id", "yok"}}), owner, 404, "Hesap bulunamadı",
       "bulunamadi"},
  };
  // Goes through api directly because the token differs by case, and collect() has no parameter
  // for one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refusal(api->post("/api/cash/collect", c.body, c.token), c.status, c.detail, c.code);
  }
  // These fail as the wrong type, with 422 and the path of the field, whereas 0 and -5 above are
  // integers and fail as a business rule with 400. 1e30 is a whole number but too large, and
  // 9223372036854775808 is one more than a signed 64-bit integer can hold.
  for (const json& amount :
       {json(10.5), json(1e30), json("12,5"), json("abc"), json::parse("9223372036854775808")}) {
    SCOPED_TRACE(amount.dump());
    const auto reply = collect(with({{"amount", amount}}));
    EXPECT_EQ(reply.status, 422) << reply.body;
    EXPECT_EQ(reply.body, json({{"detail",
                                 {{{"loc", {"body", "amount"}},
                                   {"msg", "Geçerli bir tamsayı değil"},
                                   {"type", "type_error.integer"}}}}}));
  }
  // Checked after both loops, so a single row from one of the refused requests would show.
  EXPECT_EQ(count(models::cash_moves()), 0);
  EXPECT_EQ(count(models::ledger()), 0);
  EXPECT_EQ(count(models::audit_log()), 0);

  // The same body with a valid date goes through, which shows the refusals were not caused by the
  // rest of it. A date without a time is stored as given.
  const auto dated = collect(with({{"date", "2026-11-07"}}));
  ASSERT_EQ(dated.status, 200) << dated.body;
  EXPECT_EQ(all(models::cash_moves()).back()["date"], "2026-11-07");
}

// Forty collections of 230 make 9200, which fits into the ten instalments of 1000. As 230 does not
// divide 1000, some collections span two instalments: after four of them 920 is paid, and the
// fifth puts 80 on the first and 150 on the second. Two requests working from the same old paid
// amount would make the sum fall short.
TEST_P(Collections, CollectionsAtOnceAgainstOneInstalmentPlanLoseNoSettlement) {
  const db::RowPtr ali = party("Ali");
  for (int no = 1; no <= 10; ++no) {
    instalment(ali->id(), "2027-01-" + std::string(no < 10 ? "0" : "") + std::to_string(no), 1000,
               no);
  }
  constexpr int CLIENTS = 8;
  constexpr int EACH = 5;
  std::vector<std::thread> clients;
  // Sized before the threads start, and each thread writes only its own slot, so no lock is
  // needed.
  std::vector<int> failures(CLIENTS, 0);
  for (int i = 0; i < CLIENTS; ++i) {
    clients.emplace_back([&, i] {
      const test::ApiClient own(server->client());
      for (int k = 0; k < EACH; ++k) {
        const auto reply =
            own.post("/api/cash/collect", {{"party_id", ali->id()}, {"amount", 230}}, owner);
        if (reply.status != 200) ++failures[i];
      }
    });
  }
  // The failures and the paid amounts may be read only once the threads have ended.
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(std::accumulate(failures.begin(), failures.end(), 0), 0);
  const auto paid = paid_of(ali->id());
  EXPECT_EQ(std::accumulate(paid.begin(), paid.end(), std::int64_t{0}), CLIENTS * EACH * 230);

  // 800 is still open, so 5000 fills the plan to the brim and no instalment goes above its 1000.
  ASSERT_EQ(collect({{"party_id", ali->id()}, {"amount", 5000}}).status, 200);
  EXPECT_EQ(paid_of(ali->id()), std::vector<std::int64_t>(10, 1000));
}

TEST_P(Collections, TheInstalmentListNamesEachPartyAndShowsTheOpenOnesUnlessAskedForAll) {
  const db::RowPtr ali = party("Ali");
  const db::RowPtr veli = party("Veli");
  instalment(ali->id(), "2027-02-10", 1000);
  instalment(veli->id(), "2027-01-10", 500);
  // Due first but added last, so the expected order can only come from the due date. The
  // collection of 800 settles exactly this one, which then drops out of the open list.
  instalment(ali->id(), "2026-12-10", 800);
  ASSERT_EQ(collect({{"party_id", ali->id()}, {"amount", 800}}).status, 200);

  // Three values to a row keep the JSON an array; pairs beginning with a string would be turned
  // into an object.
  const auto summary = [](const json& rows) {
    json out = json::array();
    for (const json& row : rows) out.push_back({row["party_name"], row["due_date"], row["paid"]});
    return out;
  };
  const auto open = get("/api/installments");
  ASSERT_EQ(open.status, 200) << open.body;
  EXPECT_EQ(summary(open.body), json({{"Veli", "2027-01-10", 0}, {"Ali", "2027-02-10", 0}}));
  EXPECT_EQ(
      summary(get("/api/installments?open_only=false").body),
      json({{"Ali", "2026-12-10", 800}, {"Veli", "2027-01-10", 0}, {"Ali", "2027-02-10", 0}}));
  EXPECT_EQ(summary(get("/api/installments?open_only=false&party_id=" + ali->id()).body),
            json({{"Ali", "2026-12-10", 800}, {"Ali", "2027-02-10", 0}}));
  // A value that is neither true nor false is refused, not taken as the default.
  EXPECT_EQ(get("/api/installments?open_only=belki").status, 422);
}

MARKET_BOTH_DATABASES(Collections);

}  // namespace
}  // namespace market::api
