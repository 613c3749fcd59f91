/*
 * Drives the cheque and note endpoints through the API and checks each step against the stored
 * rows. An item starts as received or given, and an action then moves it to another status while
 * writing ledger entries, cash movements or both, along with an audit line. The tests follow the
 * money through those tables: a party's balance falls or rises with the ledger, an account's with
 * its cash movements, and instalments are paid or reopened to match. Refused requests are checked
 * for their exact answer and for leaving the row counts as they were. Amounts are whole kuruş.
 */
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/common/context.hpp"
#include "market/services/common/movement_sums.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// One answer serves for an action that doesn't fit the item's direction or status, for an unknown
// action and for a missing one.
constexpr const char* NOT_ALLOWED = "Bu çek/senet için bu işlem yapılamaz";

// In party balances a positive figure is what the party owes the shop and a negative one is what
// the shop owes the party. The customer starts with no ledger entries, the supplier at -5000.
class ChequePortfolio : public test::TillTest {
 protected:
  // The base set-up has to run first, since the clerk, the parties and the ledger entry are all
  // added to the shop it prepares.
  void SetUp() override {
    TillTest::SetUp();
    clerk = sign_in("Deniz", "cashier", {"check.manage"});
    customer = party("Ali Çiftçi");
    supplier = party("Toros Tarım", {{"kind", "tedarikci"}});
    // The shop opens owing the supplier 5000, which gives endorsed and given items a debt to
    // reduce. It is also the one ledger row that tests without a sale find before they record
    // anything.
    add(models::ledger(), {{"party_id", supplier->id()},
                           {"amount", -5000},
                           {"kind", "acilis"},
                           {"date", "2026-10-01T09:00:00"}});
  }

  test::ApiReply create(const json& body, const std::string& token) {
    return api->post("/api/checks", body, token);
  }
  // A new item of `amount` of `from`, as the clerk records it; its id.
  std::string record(const db::Row& from, std::int64_t amount, const json& extra = json::object()) {
    // Kind and direction are left out, so an item is a received cheque unless `extra` says
    // otherwise.
    json body = {{"party_id", from.id()},
                 {"amount", amount},
                 {"due_date", "2027-01-15"},
                 {"serial_no", "A123"}};
    // Keys in `extra` replace those above and new ones are added: {"serial_no", "B7"} overrides
    // A123, while {"direction", "verilen"} turns the item into a given one.
    body.update(extra);
    const auto reply = create(body, clerk);
    EXPECT_EQ(reply.status, 200) << reply.body;
    // A reply without an id yields an empty string, so the failure is reported by the check above
    // and the caller carries on with an id that names no item.
    return reply.body.value("id", "");
  }
  // A default argument can't refer to the member `clerk`, so an empty token stands for it. The
  // token is looked up at the time of the call, which matters where a test signs the clerk in
  // again.
  test::ApiReply act(const std::string& cid, const json& body, const std::string& token = "") {
    return api->post("/api/checks/" + cid + "/action", body, token.empty() ? clerk : token);
  }

  // Eight thousand on credit in four monthly instalments of two thousand from 8 December.
  void sell_on_credit(const db::Row& to) {
    const db::RowPtr goods = product("Gübre", 8000);
    receive(*goods, 1000);
    const auto reply = sell({{"lines", {{{"product_id", goods->id()}, {"qty", 1}}}},
                             {"party_id", to.id()},
                             {"payments", {{{"method", "veresiye"}, {"amount", 8000}}}},
                             {"due_date", "2026-12-08"},
                             {"installments", 4}});
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks still run.
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  // Sums in a new session, after the request has committed. With the 8000 sale and a cheque of
  // 5000 it gives 8000 - 5000 = 3000.
  std::int64_t balance(const db::Row& of) {
    db::Session session = db::SessionLocal();
    services::Ctx ctx{session, org, branch, std::nullopt, "", "owner", {}};
    return services::party_balance(ctx, of.id());
  }
  std::int64_t account_balance(const std::string& account_id) {
    db::Session session = db::SessionLocal();
    services::Ctx ctx{session, org, branch, std::nullopt, "", "owner", {}};
    const auto all = services::account_balances(ctx);
    const auto it = all.find(account_id);
    // An account that has no movements yet may be missing from the map and counts as zero, so a
    // test can take its starting figure before any money has moved.
    return it == all.end() ? 0 : it->second;
  }
  // What is paid of each of the party's instalments, earliest due first.
  std::vector<std::int64_t> instalments_paid(const db::Row& of) {
    db::Session session = db::SessionLocal();
    std::vector<std::int64_t> out;
    // The due date alone fixes the order here, because the instalments of the one sale a test
    // makes fall in different months.
    for (const auto& row : session.query(models::installments())
                               .where("party_id", of.id())
                               .order_by("due_date")
                               .all()) {
      out.push_back(row->integer("paid"));
    }
    return out;
  }
  // The item's movements of `table` in the order written.
  json written_for(const db::Table& table, const std::string& cid) {
    db::Session session = db::SessionLocal();
    json out = json::array();
    // Sorted by `seq` and not by date, since one action can write two rows at the same moment, as
    // the bounce of an endorsed cheque does.
    for (const auto& row : session.query(table).where("check_id", cid).order_by("seq").all()) {
      out.push_back(row->to_json());
    }
    return out;
  }
  std::vector<std::string> audit_words() {
    db::Session session = db::SessionLocal();
    std::vector<std::string> out;
    // Only entries about cheques and notes are read, so anything logged for sales or other work
    // can't upset the exact comparisons.
    for (const auto& row :
         session.query(models::audit_log()).where("entity", "checks").order_by("seq").all()) {
      out.push_back(row->text("action") + " " + row->text("detail"));
    }
    return out;
  }
  // Reads the stored row and not a reply, so a refused action that had still changed the status
  // would be noticed.
  std::string status_of(const std::string& cid) {
    db::Session session = db::SessionLocal();
    return session.get(models::checks(), cid)->text("status");
  }

  std::string clerk;  // a cashier who may manage the portfolio
  db::RowPtr customer, supplier;
};

TEST_P(ChequePortfolio, AReceivedChequePaysLikeACollectionAndSettlesTheOldestInstalments) {
  sell_on_credit(*customer);
  ASSERT_EQ(balance(*customer), 8000);

  // Kind, direction and drawer are not sent. The reply must show them filled in as a cheque,
  // received, and drawn by the party itself.
  const auto reply = create({{"party_id", customer->id()},
                             {"amount", 5000},
                             {"due_date", "2027-01-15"},
                             {"serial_no", "A123"},
                             {"bank", "Ziraat"},
                             {"note", "ön ödeme"}},
                            clerk);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["kind"], "cek");
  EXPECT_EQ(reply.body["direction"], "alinan");
  EXPECT_EQ(reply.body["status"], "portfoy");
  EXPECT_EQ(reply.body["amount"], 5000);
  EXPECT_EQ(reply.body["drawer"], "Ali Çiftçi");
  EXPECT_EQ(reply.body["date"], "2026-11-08T10:00:00");
  EXPECT_EQ(reply.body["branch_id"], branch);
  EXPECT_TRUE(reply.body["endorsed_to"].is_null());

  EXPECT_EQ(balance(*customer), 3000);
  // The 5000 is used up from the earliest due date on: 2000 and 2000 settle the first two
  // instalments, the remaining 1000 goes to the third, and the fourth gets nothing.
  EXPECT_EQ(instalments_paid(*customer), (std::vector<std::int64_t>{2000, 2000, 1000, 0}));
  const json ledger = written_for(models::ledger(), reply.body["id"]);
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["amount"], -5000);
  EXPECT_EQ(ledger[0]["kind"], "cek");
  // The ledger entry carries the cheque's own due date, not that of an instalment it pays.
  EXPECT_EQ(ledger[0]["due_date"], "2027-01-15");
  EXPECT_EQ(ledger[0]["description"], "Çek alındı A123 vade 2027-01-15");
  EXPECT_EQ(ledger[0]["user_name"], "Deniz");
  // The audit text shows lira, so 5000 kuruş appears as 50,00.
  EXPECT_EQ(audit_words(), std::vector<std::string>{"cek_alinan Ali Çiftçi 50,00 ₺"});
}

TEST_P(ChequePortfolio, AnEndorsedChequeThatBouncesPutsBothPartiesBackAndReopensTheInstalments) {
  sell_on_credit(*customer);
  const std::string cid = record(*customer, 5000);

  const auto endorsed = act(cid, {{"action", "ciro"}, {"party_id", supplier->id()}});
  ASSERT_EQ(endorsed.status, 200) << endorsed.body;
  EXPECT_EQ(endorsed.body["status"], "ciro");
  EXPECT_EQ(endorsed.body["endorsed_to"], supplier->id());
  // Passing the cheque on pays the supplier: -5000 + 5000 = 0. The customer's balance doesn't
  // change, because the cheque was already counted when it was received.
  EXPECT_EQ(balance(*supplier), 0);
  EXPECT_EQ(balance(*customer), 3000);

  const auto bounced = act(cid, {{"action", "karsiliksiz"}});
  ASSERT_EQ(bounced.status, 200) << bounced.body;
  EXPECT_EQ(bounced.body["status"], "karsiliksiz");
  // The bounce undoes both steps. The supplier is owed 5000 again, and the customer goes from 3000
  // back to 8000 with all four instalments unpaid.
  EXPECT_EQ(balance(*supplier), -5000);
  EXPECT_EQ(balance(*customer), 8000);
  EXPECT_EQ(instalments_paid(*customer), (std::vector<std::int64_t>{0, 0, 0, 0}));

  json entries = json::array();
  for (const json& e : written_for(models::ledger(), cid)) {
    entries.push_back({e["party_id"], e["amount"], e["kind"], e["description"]});
  }
  // The order is part of the check: the bounce first reverses the endorsement and then the
  // receipt, and each reversal is a new entry beside the one it cancels, which stays. The four
  // amounts sum to zero for each party.
  EXPECT_EQ(entries, json({{customer->id(), -5000, "cek", "Çek alındı A123 vade 2027-01-15"},
                           {supplier->id(), 5000, "cek", "Çek ciro edildi A123"},
                           {supplier->id(), -5000, "cek", "Çek karşılıksız döndü A123"},
                           {customer->id(), 5000, "cek", "Çek karşılıksız A123"}}));
  // The cheque went from hand to hand without being cashed, so no account may show a movement.
  EXPECT_EQ(count(models::cash_moves()), 0);
  EXPECT_EQ(audit_words(),
            (std::vector<std::string>{"cek_alinan Ali Çiftçi 50,00 ₺", "cek_ciro 50,00 ₺",
                                      "cek_karsiliksiz 50,00 ₺"}));

  const auto listed = api->get("/api/checks", owner);
  ASSERT_EQ(listed.status, 200) << listed.body;
  ASSERT_EQ(listed.body.size(), 1u);
  EXPECT_EQ(listed.body[0]["party_name"], "Ali Çiftçi");
  EXPECT_EQ(listed.body[0]["endorsed_name"], "Toros Tarım");
}

TEST_P(ChequePortfolio, ACashedItemThatBouncesTakesItsMoneyBackOutOfTheAccountOnTheDayOfTheBounce) {
  // The rounds share one running clock, so the note is cashed on 9 November, the day the first
  // round's cheque bounced. The day's summary is split by method, which keeps the cheque's -3000
  // apart from the note's 3000.
  const struct {
    const char* kind;
    const char* account_kind;
    const char* label;
    const char* cashed_on;
    const char* bounced_on;
  } cases[] = {{"cek", "banka", "Çek", "2026-11-08T10:00:00", "2026-11-09T10:00:00"},
               {"senet", "kasa", "Senet", "2026-11-09T10:00:00", "2026-11-10T10:00:00"}};
  // A clerk who may also read the day's cash summary, signed in again each day.
  const auto new_day_clerk = [&] {
    // Replaces the member, so `record`, `act` and `day` all use the new token from here on. The
    // second permission is for the daily summary.
    clerk = sign_in("Deniz", "cashier", {"check.manage", "reports.view"});
  };
  const auto day = [&](const char* when) {
    // The first ten characters of the time are its date: 2026-11-08T10:00:00 becomes 2026-11-08.
    const auto reply = api->get("/api/cash/day?date=" + std::string(when).substr(0, 10), clerk);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  };
  new_day_clerk();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string account_id = account(c.account_kind);
    const std::int64_t before = account_balance(account_id);
    // Taken before the item is recorded. Recording lowers the debt by 3000 and the bounce raises
    // it again, so the customer must end at this figure.
    const std::int64_t owed = balance(*customer);
    const std::string cid = record(*customer, 3000, {{"kind", c.kind}, {"serial_no", "B7"}});

    const auto cashed = act(cid, {{"action", "tahsil"}, {"account_id", account_id}});
    ASSERT_EQ(cashed.status, 200) << cashed.body;
    EXPECT_EQ(cashed.body["status"], "tahsil");
    EXPECT_EQ(account_balance(account_id), before + 3000);
    // The whole summary is kept, so that the comparison after the bounce covers all its fields and
    // not just this method's sum.
    const json cashing_day = day(c.cashed_on);
    EXPECT_EQ(cashing_day["by_method"][c.kind], 3000);

    // One day in seconds. The bounce then falls on the next date, and only that day's summary may
    // show the money going out.
    pass_seconds(86400);
    new_day_clerk();
    const auto bounced = act(cid, {{"action", "karsiliksiz"}});
    ASSERT_EQ(bounced.status, 200) << bounced.body;
    EXPECT_EQ(account_balance(account_id), before);
    EXPECT_EQ(balance(*customer), owed);
    EXPECT_EQ(day(c.cashed_on), cashing_day) << "the day already summed stays as it was";
    EXPECT_EQ(day(c.bounced_on)["by_method"][c.kind], -3000);

    const json moves = written_for(models::cash_moves(), cid);
    ASSERT_EQ(moves.size(), 2u);
    // The reversal repeats the account, kind, method, party and branch of the cashing. The two
    // rows differ in sign, description and date.
    for (const json& move : moves) {
      EXPECT_EQ(move["account_id"], account_id);
      EXPECT_EQ(move["kind"], "cek_tahsil");
      EXPECT_EQ(move["method"], c.kind);
      EXPECT_EQ(move["party_id"], customer->id());
      EXPECT_EQ(move["branch_id"], branch);
    }
    EXPECT_EQ(moves[0]["amount"], 3000);
    EXPECT_EQ(moves[0]["description"], std::string(c.label) + " tahsil B7");
    EXPECT_EQ(moves[1]["amount"], -3000);
    EXPECT_EQ(moves[1]["description"], std::string(c.label) + " karşılıksız B7");
    EXPECT_EQ(moves[0]["date"], c.cashed_on);
    EXPECT_EQ(moves[1]["date"], c.bounced_on);
  }
}

TEST_P(ChequePortfolio, AReceivedChequeHandedBackIsOwedAgainWithItsInstalments) {
  sell_on_credit(*customer);
  const std::string cid = record(*customer, 5000);
  const auto handed_back = act(cid, {{"action", "iade"}});
  ASSERT_EQ(handed_back.status, 200) << handed_back.body;
  EXPECT_EQ(handed_back.body["status"], "iade");
  // Receiving the cheque had brought the debt from 8000 to 3000; handing it back adds the 5000
  // again and takes it off the instalments it had paid.
  EXPECT_EQ(balance(*customer), 8000);
  EXPECT_EQ(instalments_paid(*customer), (std::vector<std::int64_t>{0, 0, 0, 0}));
  EXPECT_EQ(written_for(models::ledger(), cid).back()["description"], "Çek iade A123");
}

TEST_P(ChequePortfolio, AGivenNoteIsPaidFromTheAccountOrHandedBackOffTheSuppliersAccount) {
  const std::string note =
      record(*supplier, 2000, {{"kind", "senet"}, {"direction", "verilen"}, {"serial_no", "S1"}});
  EXPECT_EQ(status_of(note), "verildi");
  // Giving the note already lowers what the shop owes, -5000 + 2000 = -3000, before any money
  // leaves an account. Handing it back restores -5000.
  EXPECT_EQ(balance(*supplier), -3000);
  EXPECT_EQ(written_for(models::ledger(), note)[0]["description"],
            "Senet verildi S1 vade 2027-01-15");
  const auto handed_back = act(note, {{"action", "iade"}});
  ASSERT_EQ(handed_back.status, 200) << handed_back.body;
  EXPECT_EQ(handed_back.body["status"], "iade");
  EXPECT_EQ(balance(*supplier), -5000);
  EXPECT_EQ(written_for(models::ledger(), note).back()["description"], "Senet iade S1");

  const std::string bank = account("banka");
  const std::int64_t before = account_balance(bank);
  const std::string cheque =
      record(*supplier, 1500, {{"direction", "verilen"}, {"serial_no", "S2"}});
  const auto paid = act(cheque, {{"action", "odendi"}, {"account_id", bank}});
  ASSERT_EQ(paid.status, 200) << paid.body;
  EXPECT_EQ(paid.body["status"], "odendi");
  EXPECT_EQ(account_balance(bank), before - 1500);
  // The debt fell by 1500 when the cheque was given. Paying it takes 1500 from the bank and must
  // not touch the supplier's balance a second time.
  EXPECT_EQ(balance(*supplier), -3500);
  const json moves = written_for(models::cash_moves(), cheque);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0]["kind"], "odeme");
  EXPECT_EQ(moves[0]["method"], "cek");
  EXPECT_EQ(moves[0]["description"], "Çek ödendi S2");
  EXPECT_EQ(audit_words(),
            (std::vector<std::string>{"senet_verilen Toros Tarım 20,00 ₺", "senet_iade 20,00 ₺",
                                      "cek_verilen Toros Tarım 15,00 ₺", "cek_odendi 15,00 ₺"}));
}

TEST_P(ChequePortfolio, AnEventThatDoesNotFitTheItemsDirectionAndStatusIsRefusedAndStoresNothing) {
  // Sets up one item in each state the cases need: cashed, in the portfolio, given and bounced.
  // The row counts are taken after this, so the set-up's own entries don't disturb the comparison.
  const std::string bank = account("banka");
  const std::string cashed = record(*customer, 1000);
  ASSERT_EQ(act(cashed, {{"action", "tahsil"}, {"account_id", bank}}).status, 200);
  const std::string received = record(*customer, 1000);
  const std::string given = record(*supplier, 1000, {{"direction", "verilen"}});
  const std::string bounced = record(*customer, 1000);
  ASSERT_EQ(act(bounced, {{"action", "karsiliksiz"}}).status, 200);
  const std::int64_t ledger_rows = count(models::ledger());
  const std::int64_t cash_rows = count(models::cash_moves());
  const std::int64_t audit_rows = count(models::audit_log());

  // Where the action does fit the item, a later check answers: cashing a held cheque without an
  // account, or endorsing it to an unknown party, gives 404 instead of the common 400. Several
  // cases share the same held item, which works because each refusal must leave it in the
  // portfolio.
  const struct {
    const char* rule;
    std::string cid;
    json body;
    std::string token;
    int status;
    std::string detail, code;
  } cases[] = {
      {"cashed twice",
       cashed,
       {{"action", "tahsil"}, {"account_id", bank}},
       clerk,
       400,
       NOT_ALLOWED,
       "hata"},
      {"a received item paid",
       received,
       {{"action", "odendi"}, {"account_id", bank}},
       clerk,
       400,
       NOT_ALLOWED,
       "hata"},
      {"a cashed item handed back", cashed, {{"action", "iade"}}, clerk, 400, NOT_ALLOWED, "hata"},
      {"a given item cashed",
       given,
       {{"action", "tahsil"}, {"account_id", bank}},
       clerk,
       400,
       NOT_ALLOWED,
       "hata"},
      {"a given item endorsed",
       given,
       {{"action", "ciro"}, {"party_id", supplier->id()}},
       clerk,
       400,
       NOT_ALLOWED,
       "hata"},
      {"a given item bounced", given, {{"action", "karsiliksiz"}}, clerk, 400, NOT_ALLOWED, "hata"},
      {"a bounced item bounced again",
       bounced,
       {{"action", "karsiliksiz"}},
       clerk,
       400,
       NOT_ALLOWED,
       "hata"},
      {"a bounced item handed back",
       bounced,
       {{"action", "iade"}},
       clerk,
       400,
       NOT_ALLOWED,
       "hata"},
      {"an unknown action", received, {{"action", "sil"}}, clerk, 400, NOT_ALLOWED, "hata"},
      {"no action", received, json::object(), clerk, 400, NOT_ALLOWED, "hata"},
      {"cashed into no account",
       received,
       {{"action", "tahsil"}},
       clerk,
       404,
       "Hesap bulunamadı",
       "bulunamadi"},
      {"endorsed to nobody",
       received,
       {{"action", "ciro"}, {"party_id", "nope"}},
       clerk,
       404,
       "Ciro edilecek cari bulunamadı",
       "bulunamadi"},
      {"an unknown item",
       "nope",
       {{"action", "iade"}},
       clerk,
       404,
       "Çek/senet bulunamadı",
       "bulunamadi"},
      {"without the permission",
       received,
       {{"action", "iade"}},
       cashier,
       403,
       "Bu işlem için yetkiniz yok: Çek / senet yönetimi",
       "yetki"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refusal(act(c.cid, c.body, c.token), c.status, c.detail, c.code);
  }
  // A refusal must leave nothing behind in the ledger, the cash movements or the audit log,
  // whichever check turned the request away.
  EXPECT_EQ(count(models::ledger()), ledger_rows);
  EXPECT_EQ(count(models::cash_moves()), cash_rows);
  EXPECT_EQ(count(models::audit_log()), audit_rows);
  EXPECT_EQ(status_of(cashed), "tahsil");
  EXPECT_EQ(status_of(received), "portfoy");
  EXPECT_EQ(status_of(given), "verildi");
}

TEST_P(ChequePortfolio, AnItemIsRefusedInTheOrderOfItsChecksAndStoresNothing) {
  // Starts from a valid request and overrides single fields. A null is stored as a null and
  // doesn't remove the key, so the case with no party at all has to spell out its whole body.
  const auto body = [&](const json& changes) {
    json out = {{"party_id", customer->id()}, {"amount", 5000}, {"due_date", "2027-01-15"}};
    out.update(changes);
    return out;
  };
  const std::string whole = "Tutar kuruş cinsinden tam sayı olmalı";
  const std::string required = "Tutar ve vade tarihi zorunlu";
  // Some cases carry two faults to fix which is reported first: an unknown party wins over a zero
  // amount, a fraction over an empty due date, a negative amount over an unreadable date, and a
  // wrong kind over a wrong direction. For size, 9223372036854775808 is one more than a signed
  // 64-bit integer holds, while 100'000'000'000'001 would fit and is still refused.
  const struct {
    const char* rule;
    json body;
    std::string token;
    int status;
    std::string detail, code;
  } cases[] = {
      {"without the permission", body(json::object()), cashier, 403,
       "Bu işlem için yetkiniz yok: Çek / senet yönetimi", "yetki"},
      {"an unknown party", body({{"party_id", "nope"}, {"amount", 0}}), clerk, 404,
       "Cari bulunamadı", "bulunamadi"},
      {"no party",
       {{"amount", 5000}, {"due_date", "2027-01-15"}},
       clerk,
       404,
       "Cari bulunamadı",
       "bulunamadi"},
      {"a fraction of a kuruş", body({{"amount", 5000.5}, {"due_date", ""}}), clerk, 400, whole,
       "hata"},
      {"a decimal text", body({{"amount", "50,00"}}), clerk, 400, whole, "hata"},
      {"a text that is no number", body({{"amount", "beş bin"}}), clerk, 400, whole, "hata"},
      {"beyond 64 bits", body({{"amount", 9223372036854775808u}}), clerk, 400, "Tutar çok büyük",
       "hata"},
      {"a huge floating number", body({{"amount", 1e300}}), clerk, 400, "Tutar çok büyük", "hata"},
      {"a huge integer text", body({{"amount", "99999999999999999999"}}), clerk, 400,
       "Tutar çok büyük", "hata"},
      {"above the largest face value", body({{"amount", 100'000'000'000'001}}), clerk, 400,
       "Tutar çok büyük", "hata"},
      {"no amount", body({{"amount", nullptr}}), clerk, 400, required, "hata"},
      {"a zero amount", body({{"amount", "0"}}), clerk, 400, required, "hata"},
      {"a negative amount", body({{"amount", -5000}, {"due_date", "yarın"}}), clerk, 400, required,
       "hata"},
      {"no due date", body({{"due_date", nullptr}}), clerk, 400, required, "hata"},
      {"a day the month lacks", body({{"due_date", "2027-02-29"}}), clerk, 400,
       "Vade tarihi geçersiz: 2027-02-29 (YYYY-AA-GG olmalı)", "hata"},
      {"a date written the Turkish way", body({{"due_date", "15.01.2027"}}), clerk, 400,
       "Vade tarihi geçersiz: 15.01.2027 (YYYY-AA-GG olmalı)", "hata"},
      {"a date with a time", body({{"due_date", "2027-01-15T00:00:00"}}), clerk, 400,
       "Vade tarihi geçersiz: 2027-01-15T00:00:00 (YYYY-AA-GG olmalı)", "hata"},
      {"an unknown kind", body({{"kind", "bono"}, {"direction", "x"}}), clerk, 400,
       "Çek/senet türü cek veya senet olmalı", "hata"},
      {"an unknown direction", body({{"direction", "alindi"}}), clerk, 400,
       "Çek/senet yönü alinan veya verilen olmalı", "hata"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refusal(create(c.body, c.token), c.status, c.detail, c.code);
  }
  EXPECT_EQ(count(models::checks()), 0);
  EXPECT_EQ(count(models::ledger()), 1) << "the supplier's opening balance only";
  EXPECT_EQ(count(models::audit_log()), 0);

  // What counts is the value and not how it is written: 5000.0 has no fraction and passes, and so
  // does a whole number sent as text with spaces around it.
  const auto whole_float = create(body({{"amount", 5000.0}, {"kind", "senet"}}), clerk);
  ASSERT_EQ(whole_float.status, 200) << whole_float.body;
  EXPECT_EQ(whole_float.body["amount"], 5000);
  const auto integer_text = create(body({{"amount", " 2500 "}}), clerk);
  ASSERT_EQ(integer_text.status, 200) << integer_text.body;
  EXPECT_EQ(integer_text.body["amount"], 2500);
}

TEST_P(ChequePortfolio, TwoEventsOnOneItemAtOnceAreDecidedOneAfterTheOther) {
  const std::string bank = account("banka");
  const std::string cid = record(*customer, 4000);
  const std::int64_t before = account_balance(bank);

  constexpr int RACERS = 8;
  // Runs the call on eight threads, each with its own client, and returns once all have finished.
  // The vector has its full size beforehand and each thread writes only its own slot, so no lock
  // is needed.
  const auto at_once = [&](const std::function<test::ApiReply(test::ApiClient&)>& call) {
    std::vector<test::ApiReply> replies(RACERS);
    std::vector<std::thread> racers;
    for (int i = 0; i < RACERS; ++i) {
      // The index is captured by value, because the loop goes on changing `i` while the threads
      // run.
      racers.emplace_back([&, i] {
        test::ApiClient client(server->client());
        replies[i] = call(client);
      });
    }
    for (std::thread& racer : racers) racer.join();
    return replies;
  };
  // Reads first, so that the racers find database connections open and really meet.
  at_once([&](test::ApiClient& client) { return client.get("/api/checks", clerk); });
  // All racers send the same cashing request. If the status were read and changed without
  // excluding the others, several could find the cheque still in the portfolio and pay the 4000 in
  // more than once.
  const std::vector<test::ApiReply> replies = at_once([&](test::ApiClient& client) {
    return client.post("/api/checks/" + cid + "/action",
                       {{"action", "tahsil"}, {"account_id", bank}}, clerk);
  });

  int cashed = 0;
  for (const test::ApiReply& reply : replies) {
    if (reply.status == 200) {
      ++cashed;
    } else {
      expect_refusal(reply, 400, NOT_ALLOWED, "hata");
    }
  }
  // One racer succeeds and the other seven get the ordinary refusal for an item that is already
  // cashed, not a server error.
  EXPECT_EQ(cashed, 1);
  EXPECT_EQ(written_for(models::cash_moves(), cid).size(), 1u);
  EXPECT_EQ(account_balance(bank), before + 4000);
}

TEST_P(ChequePortfolio, AnItemIsCashedOnlyIntoAnAccountOfTheRequestsBranch) {
  // This account exists but belongs to a different branch, so the answer is 403 and not the 404
  // for an unknown account. Both directions are tried, cashing a received item and paying a given
  // one.
  const std::string foreign =
      add(models::cash_accounts(),
          {{"name", "Öteki şubenin bankası"}, {"kind", "banka"}, {"branch_id", "another-branch"}})
          ->id();
  const std::string cid = record(*customer, 4000);
  const std::string given = record(*supplier, 1000, {{"direction", "verilen"}});
  expect_refusal(act(cid, {{"action", "tahsil"}, {"account_id", foreign}}), 403,
                 "Hesap bu şubenin değil", "hata");
  expect_refusal(act(given, {{"action", "odendi"}, {"account_id", foreign}}), 403,
                 "Hesap bu şubenin değil", "hata");
  EXPECT_EQ(status_of(cid), "portfoy");
  EXPECT_EQ(status_of(given), "verildi");
  EXPECT_EQ(count(models::cash_moves()), 0);
}

TEST_P(ChequePortfolio, AnItemCashedIntoAnotherBranchsAccountBouncesOnlyThere) {
  // The rows are written directly, because the API refuses to cash an item into another branch's
  // account and so can't produce this state from here.
  const std::string cid = add(models::checks(), {{"party_id", customer->id()},
                                                 {"amount", 4000},
                                                 {"due_date", "2027-01-15"},
                                                 {"status", "tahsil"},
                                                 {"date", "2026-11-01T10:00:00"},
                                                 {"branch_id", "another-branch"}})
                              ->id();
  add(models::cash_moves(), {{"account_id", "their-bank"},
                             {"amount", 4000},
                             {"kind", "cek_tahsil"},
                             {"method", "cek"},
                             {"date", "2026-11-02T10:00:00"},
                             {"check_id", cid},
                             {"branch_id", "another-branch"}});
  expect_refusal(act(cid, {{"action", "karsiliksiz"}}), 400,
                 "Bu çek/senet başka bir şubenin hesabına tahsil edildi; karşılıksız kaydını o "
                 "şubeden yapın",
                 "hata");
  EXPECT_EQ(status_of(cid), "tahsil");
  // Only the supplier's opening entry is there: the directly written cheque made no ledger entry,
  // and the refused bounce must not add one.
  EXPECT_EQ(count(models::ledger()), 1);
}

TEST_P(ChequePortfolio, TheListShowsTheWholeOrganisationsItemsEarliestDueFirstWithTheirNames) {
  // The items are recorded out of due-date order, so the sorted list can't come from the order of
  // writing.
  record(*customer, 1000, {{"due_date", "2027-03-01"}});
  const std::string endorsed = record(*customer, 2000, {{"due_date", "2027-01-01"}});
  ASSERT_EQ(act(endorsed, {{"action", "ciro"}, {"party_id", supplier->id()}}).status, 200);
  record(*supplier, 3000, {{"due_date", "2027-02-01"}, {"direction", "verilen"}});
  // This item belongs to another branch and to a party that doesn't exist. It must still be
  // listed, with empty names.
  add(models::checks(), {{"party_id", "gone"},
                         {"amount", 4000},
                         {"due_date", "2026-12-01"},
                         {"date", "2026-11-01T10:00:00"},
                         {"branch_id", "another-branch"}});

  // Read as the plain cashier, who is refused when trying to change an item but may see the list.
  const auto all = api->get("/api/checks", cashier);
  ASSERT_EQ(all.status, 200) << all.body;
  json seen = json::array();
  for (const json& item : all.body) {
    seen.push_back({item["due_date"], item["amount"], item["party_name"], item["endorsed_name"]});
  }
  EXPECT_EQ(seen, json({{"2026-12-01", 4000, "", ""},
                        {"2027-01-01", 2000, "Ali Çiftçi", "Toros Tarım"},
                        {"2027-02-01", 3000, "Toros Tarım", ""},
                        {"2027-03-01", 1000, "Ali Çiftçi", ""}}));

  const auto held = api->get("/api/checks?status=portfoy", cashier);
  ASSERT_EQ(held.status, 200) << held.body;
  // The endorsed and the given item have other statuses and drop out, which leaves the 4000 and
  // the 1000.
  ASSERT_EQ(held.body.size(), 2u);
  EXPECT_EQ(held.body[0]["amount"], 4000);
  EXPECT_EQ(held.body[1]["amount"], 1000);
  // The status has to match in full; part of a word finds nothing and gives an empty list, not an
  // error.
  EXPECT_EQ(api->get("/api/checks?status=portf", cashier).body, json::array());
}

TEST_P(ChequePortfolio, TheAfterWriteHooksRunOnceForEachWriteThatCommitted) {
  int calls = 0;
  // The hook refers to `calls`, which is declared first and so outlives `hook`.
  const services::WriteHookRegistration hook = services::on_after_write([&] { ++calls; });
  const std::string cid = record(*customer, 1000);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(act(cid, {{"action", "iade"}}).status, 200);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(act(cid, {{"action", "iade"}}).status, 400);
  EXPECT_EQ(create({{"party_id", customer->id()}}, clerk).status, 400);
  EXPECT_EQ(api->get("/api/checks", clerk).status, 200);
  // Recording and handing back make two calls. The repeated return, the request without an amount
  // and the plain read must add none.
  EXPECT_EQ(calls, 2);
}

}  // namespace

// Parameterised tests don't run until their suite is instantiated, so the tests above depend on
// this line.
MARKET_BOTH_DATABASES(ChequePortfolio);

}  // namespace market::api
