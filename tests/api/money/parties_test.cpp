/*
 * Checks a party's account statement and the late interest charged on its overdue debts. Ledger
 * entries and instalments are written straight to the database with chosen dates, and the results
 * are then asked for over HTTP. Interest can be previewed with GET or booked with POST; booking
 * adds a ledger entry and moves the party's interest_charged_to day forward, so a later run
 * charges only the days since. Tests that need time to pass move the shop's clock, which also ages
 * the access tokens.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// In seconds, as pass_seconds() expects.
constexpr std::int64_t DAY = 24 * 60 * 60;

// The shop's clock starts at 2026-11-08 10:00.
class PartyAccounts : public test::TillTest {
 protected:
  // The customer must exist before the helpers below are used, as they build their paths and
  // queries from its id.
  void SetUp() override {
    TillTest::SetUp();
    customer = party("Hasan Çiftçi")->id();
  }

  // A ledger entry of `party_id` dated `date`; each entry a second after the one before, so
  // entries of one day keep the order they were added in.
  std::string entry(const std::string& party_id, std::int64_t amount, const std::string& date,
                    const json& extra = json::object()) {
    // This also shifts the time at which interest is booked: after one entry the shop's clock
    // reads 10:00:01, the time seen on the interest entries below.
    pass_seconds(1);
    json fields = {{"party_id", party_id},
                   {"amount", amount},
                   {"kind", amount > 0 ? "satis" : "tahsilat"},
                   {"date", date}};
    // Merged last, so extra can add fields or replace the defaults above, such as the
    // organisation.
    fields.update(extra);
    return add(models::ledger(), fields)->id();
  }

  // Moves the clock on by whole days; the owner signs in again, as access tokens last 12 hours.
  void days_later(std::int64_t days) {
    pass_seconds(days * DAY);
    // Has to follow the clock change, or the new token would be as old as the one it replaces.
    // Tokens a test holds for other users are not renewed here.
    owner = sign_in("Ayşe", "owner");
  }

  // The query is appended as it stands, so it must bring its own question mark.
  test::ApiReply statement(const std::string& query, const std::string& party_id) {
    return api->get("/api/parties/" + party_id + "/statement" + query, owner);
  }
  test::ApiReply statement(const std::string& query) { return statement(query, customer); }
  test::ApiReply preview(const std::string& query = "") {
    return api->get("/api/parties/" + customer + "/interest" + query, owner);
  }
  test::ApiReply post(const json& body = json::object()) { return post(body, owner); }
  test::ApiReply post(const json& body, const std::string& token) {
    return api->post("/api/parties/" + customer + "/interest", body, token);
  }

  // Opens a session of its own to see what the server has stored, and sorts by seq so that the
  // oldest booking comes first.
  json interest_entries() {
    db::Session session = db::SessionLocal();
    json out = json::array();
    for (const auto& row : session.query(models::ledger())
                               .where("party_id", customer)
                               .where("kind", "vade_farki")
                               .order_by("seq")
                               .all()) {
      out.push_back({{"amount", row->integer("amount")},
                     {"date", row->text("date")},
                     {"description", row->text("description")}});
    }
    return out;
  }

  // Returned as JSON because the day is null until interest has been booked for the first time.
  json charged_to() {
    db::Session session = db::SessionLocal();
    return session.get(models::parties(), customer)->get("interest_charged_to").to_json();
  }

  std::string customer;
};

// The two February entries form the opening balance, 5000 - 2000 = 3000. From there the rows run
// 3000 + 1000 = 4000, then 3500, then 3800.
TEST_P(PartyAccounts, AStatementFromADayOpensWithTheEarlierEntriesAndRunsItsBalance) {
  entry(customer, 5000, "2026-02-10T09:00:00");
  entry(customer, -2000, "2026-02-28T23:59:59");
  const std::string sale = entry(customer, 1000, "2026-03-01T08:00:00");
  // Deleted, so it must appear neither in the rows nor in the balance.
  entry(customer, 9999, "2026-03-02T08:00:00", {{"deleted", true}});
  // An entry of another branch still belongs to the party's account. It carries the same time as
  // the sale, and is listed after it because it was added later.
  entry(customer, -500, "2026-03-01T08:00:00", {{"branch_id", "another-branch"}});
  // The last second of the closing day is inside the range and the midnight that follows is
  // outside, so date_to covers its whole day.
  entry(customer, 300, "2026-03-31T23:59:59");
  entry(customer, 700, "2026-04-01T00:00:00");
  entry("someone-else", 100, "2026-03-10T10:00:00");

  const auto reply = statement("?date_from=2026-03-01&date_to=2026-03-31");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["opening"], 3000);
  EXPECT_EQ(reply.body["balance"], 3800);
  EXPECT_EQ(reply.body["party"]["name"], "Hasan Çiftçi");
  // A positive amount goes into the borc column and a negative one, without its sign, into alacak;
  // bakiye is the balance after that row.
  json running = json::array();
  for (const json& row : reply.body["rows"]) {
    running.push_back({row["amount"], row["borc"], row["alacak"], row["bakiye"]});
  }
  EXPECT_EQ(running, json({{1000, 1000, 0, 4000}, {-500, 0, 500, 3500}, {300, 300, 0, 3800}}));
  const json& first = reply.body["rows"][0];
  EXPECT_EQ(first["id"], sale);
  EXPECT_EQ(first["kind"], "satis");
  EXPECT_EQ(first["date"], "2026-03-01T08:00:00");
  EXPECT_EQ(first["org_id"], org);

  // Of the eight entries added, the deleted one and the other party's are left out. Without a
  // start day there is nothing to carry over, so the opening is 0 and the balance is 3800 + 700 =
  // 4500.
  const auto whole = statement("");
  ASSERT_EQ(whole.status, 200) << whole.body;
  EXPECT_EQ(whole.body["opening"], 0);
  EXPECT_EQ(whole.body["rows"].size(), 6u);
  EXPECT_EQ(whole.body["balance"], 4500);
  // Blank bounds count as not given, so an empty date field in the query is not an error.
  EXPECT_EQ(statement("?date_from=&date_to=").body, whole.body);
  EXPECT_EQ(statement("?date_to=2026-02-28").body["balance"], 3000);
}

// The numbers run against the due dates on purpose: number 5 is due in October and comes first.
// The third is paid in full and the fourth is deleted, so neither is open.
TEST_P(PartyAccounts, AStatementListsTheOpenInstalmentsEarliestDueFirst) {
  const auto instalment = [&](std::int64_t no, const char* due, std::int64_t paid,
                              const json& extra = json::object()) {
    json fields = {
        {"party_id", customer}, {"no", no}, {"due_date", due}, {"amount", 1000}, {"paid", paid}};
    fields.update(extra);
    add(models::installments(), fields);
  };
  instalment(2, "2026-12-08", 0);
  instalment(1, "2026-11-08", 400);
  instalment(3, "2027-01-08", 1000);
  instalment(4, "2026-10-08", 0, {{"deleted", true}});
  instalment(5, "2026-10-09", 0, {{"branch_id", "another-branch"}});
  const auto reply = statement("");
  ASSERT_EQ(reply.status, 200) << reply.body;
  json open = json::array();
  for (const json& row : reply.body["open_installments"]) open.push_back({row["no"], row["paid"]});
  EXPECT_EQ(open, json({{5, 0}, {1, 400}, {2, 0}}));
}

TEST_P(PartyAccounts, AStatementRefusesADayThatIsNoDateAndAPartyOfAnotherOrganisation) {
  const std::string foreign = party("Yabancı", {{"org_id", "another-org"}})->id();
  struct Case {
    std::string query, party_id;
    int status;
    std::string detail, code;
  };
  // 2026-02-30 has the right form but is no day, and 2026-3-1 is a day in the wrong form; both are
  // refused. A party of another organisation gets the same answer as one that does not exist.
  const Case cases[] = {
      {"?date_from=2026-02-30", customer, 400,
       "Başlangıç tarihi geçersiz: 2026-02-30 (YYYY-AA-GG olmalı)", "hata"},
      {"?date_to=garbage", customer, 400, "Bitiş tarihi geçersiz: garbage (YYYY-AA-GG olmalı)",
       "hata"},
      {"?date_from=2026-3-1", customer, 400,
       "Başlangıç tarihi geçersiz: 2026-3-1 (YYYY-AA-GG olmalı)", "hata"},
      {"", foreign, 404, "Cari bulunamadı", "bulunamadi"},
      {"", "nobody", 404, "Cari bulunamadı", "bulunamadi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query + " " + c.party_id);
    expect_refusal(statement(c.query, c.party_id), c.status, c.detail, c.code);
  }
}

// The default rate is 3 percent for 30 days, so 45 days on 10000 give 10000 × 0.03 × 45 / 30 =
// 450. The same sum at 2.5 percent gives 375 and at 1.5 percent 225. A rate of 0 means that none
// was chosen and falls back to the default.
TEST_P(PartyAccounts, LateInterestChargesEachOverdueDayOnce) {
  entry(customer, 10000, "2026-08-01T10:00:00", {{"due_date", "2026-09-24"}});  // 45 days
  EXPECT_EQ(preview().body, json({{"amount", 450}}));
  EXPECT_EQ(preview("?rate=0").body, json({{"amount", 450}}));
  EXPECT_EQ(preview("?rate=2,5").body, json({{"amount", 375}}));
  EXPECT_EQ(preview("?rate=1.5").body, json({{"amount", 225}}));

  const auto first = post();
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.body, json({{"amount", 450}}));
  EXPECT_EQ(charged_to(), "2026-11-08");
  EXPECT_EQ(preview().body, json({{"amount", 0}}));

  // The same day again charges nothing and stores nothing.
  const std::int64_t entries = count(models::ledger());
  EXPECT_EQ(post().body, json({{"amount", 0}}));
  EXPECT_EQ(count(models::ledger()), entries);

  // A month later only the 30 new days are charged: 300 on the sale, and 13.5 (to even: 14)
  // on the interest booked a month ago, itself a debt since that day.
  days_later(30);
  EXPECT_EQ(preview().body, json({{"amount", 314}}));
  EXPECT_EQ(post().body, json({{"amount", 314}}));
  EXPECT_EQ(charged_to(), "2026-12-08");
  EXPECT_EQ(interest_entries(), json({{{"amount", 450},
                                       {"date", "2026-11-08T10:00:01"},
                                       {"description", "Vade farkı (aylık %3)"}},
                                      {{"amount", 314},
                                       {"date", "2026-12-08T10:00:01"},
                                       {"description", "Vade farkı (aylık %3)"}}}));

  // Three bookings were requested but the one that came to 0 leaves no audit row, so there are
  // two.
  db::Session session = db::SessionLocal();
  const auto audit =
      session.query(models::audit_log()).where("action", "vade_farki").order_by("seq").all();
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[0]->text("entity"), "parties");
  EXPECT_EQ(audit[0]->text("entity_id"), customer);
}

// Days are counted from the later of the last charge and the due day. The old debt is therefore
// charged for the 20 days since the booking, and the new one only for the 10 days since it fell
// due.
TEST_P(PartyAccounts, ADebtThatFallsDueAfterTheLastChargeIsChargedFromItsDueDay) {
  entry(customer, 10000, "2026-08-01T10:00:00", {{"due_date", "2026-10-09"}});  // 30 days
  ASSERT_EQ(post().body, json({{"amount", 300}}));
  entry(customer, 6000, "2026-11-08T11:00:00", {{"due_date", "2026-11-18"}});
  entry(customer, -300, "2026-11-08T12:00:00");  // pays the interest's worth off the oldest
  days_later(20);                                // 2026-11-28
  // 9700 × 20 days = 194, the interest entry 300 × 20 days = 6, 6000 × 10 days = 60.
  EXPECT_EQ(preview().body, json({{"amount", 260}}));
}

// With 2.5 percent set for the branch, 45 days on 10000 come to 375. A rate of 0 in the body falls
// back to the branch's rate just as it does in the query.
TEST_P(PartyAccounts, TheBranchRateIsTheDefaultAndItsShortestFormNamesTheEntry) {
  set_branch_settings({{"vade_farki_aylik", 2.5}});
  entry(customer, 10000, "2026-08-01T10:00:00", {{"due_date", "2026-09-24"}});
  EXPECT_EQ(preview().body, json({{"amount", 375}}));
  ASSERT_EQ(post({{"rate", 0}}).body, json({{"amount", 375}}));
  EXPECT_EQ(interest_entries()[0]["description"], "Vade farkı (aylık %2.5)");
}

TEST_P(PartyAccounts, ARateThatIsNegativeOrNoNumberIsRefusedAndStoresNothing) {
  entry(customer, 10000, "2026-08-01T10:00:00", {{"due_date", "2026-09-24"}});
  const std::int64_t entries = count(models::ledger());
  // "inf" and "nan" are accepted as numbers by common parsers, so they need a refusal of their
  // own. The message repeats the text as it was sent.
  for (const char* rate : {"-1", "abc", "inf", "nan", "3%"}) {
    SCOPED_TRACE(rate);
    const std::string detail = std::string("Vade farkı oranı geçersiz: ") + rate;
    expect_refusal(preview(std::string("?rate=") + rate), 400, detail, "hata");
    expect_refusal(post({{"rate", rate}}), 400, detail, "hata");
  }
  expect_refusal(post({{"rate", -2}}), 400, "Vade farkı oranı geçersiz: -2", "hata");
  // The rate itself is finite and positive, so it passes as a rate; it is the resulting amount
  // that does not fit.
  expect_refusal(post({{"rate", 1e300}}), 400, "Vade farkı hesaplanamadı: tutar çok büyük", "hata");
  EXPECT_EQ(count(models::ledger()), entries);
  // The charged day must stay empty too, or the refused days would be skipped by the next booking.
  EXPECT_TRUE(charged_to().is_null());
}

// The debt is not due yet at first, so the guest's booking comes to 0 and is answered without a
// permission check failing. It must not set the charged day either.
TEST_P(PartyAccounts, PostingInterestNeedsCashManagementOnlyWhenThereIsInterest) {
  std::string guest = sign_in("Misafir", "misafir");
  entry(customer, 10000, "2026-11-01T10:00:00", {{"due_date", "2026-11-20"}});
  EXPECT_EQ(post(json::object(), guest).body, json({{"amount", 0}}));
  EXPECT_TRUE(charged_to().is_null());

  days_later(15);  // 3 days overdue: 30
  // Fifteen days have outlived the guest's first token as well. Looking at the interest is allowed
  // without the permission; only booking it is refused.
  guest = sign_in("Misafir", "misafir");
  EXPECT_EQ(api->get("/api/parties/" + customer + "/interest", guest).body, json({{"amount", 30}}));
  expect_refusal(post(json::object(), guest), 403,
                 "Bu işlem için yetkiniz yok: Kasa / banka hareketi, tahsilat, ödeme", "yetki");
  EXPECT_TRUE(charged_to().is_null());
  EXPECT_TRUE(interest_entries().empty());
}

// The party exists and has a debt, yet both the preview and the booking answer as if it did not.
TEST_P(PartyAccounts, InterestOfAPartyOfAnotherOrganisationIsNotFound) {
  const std::string foreign = party("Yabancı", {{"org_id", "another-org"}})->id();
  entry(foreign, 10000, "2026-08-01T10:00:00", {{"org_id", "another-org"}});
  expect_refusal(api->get("/api/parties/" + foreign + "/interest", owner), 404, "Cari bulunamadı",
                 "bulunamadi");
  expect_refusal(api->post("/api/parties/" + foreign + "/interest", json::object(), owner), 404,
                 "Cari bulunamadı", "bulunamadi");
}

// One request books the 450 and the other seven find the day already charged and get 0, still with
// status 200. If two of them read the charged day before either had written it, the sum would be
// 900 or more.
TEST_P(PartyAccounts, PostingsAtOnceChargeTheDaysOnce) {
  entry(customer, 10000, "2026-08-01T10:00:00", {{"due_date", "2026-09-24"}});
  constexpr int RACERS = 8;
  // One slot for each thread, read only after the joins.
  std::vector<test::ApiReply> replies(RACERS);
  std::vector<std::thread> racers;
  for (int i = 0; i < RACERS; ++i) {
    racers.emplace_back([&, i] {
      test::ApiClient client(server->client());
      replies[i] = client.post("/api/parties/" + customer + "/interest", json::object(), owner);
    });
  }
  for (std::thread& racer : racers) racer.join();
  std::int64_t charged = 0;
  for (const test::ApiReply& reply : replies) {
    ASSERT_EQ(reply.status, 200) << reply.body;
    charged += reply.body["amount"].get<std::int64_t>();
  }
  EXPECT_EQ(charged, 450);
  EXPECT_EQ(interest_entries().size(), 1u);
}

TEST_P(PartyAccounts, EditingThePartyLeavesTheChargedDayAsItIs) {
  entry(customer, 10000, "2026-08-01T10:00:00", {{"due_date", "2026-09-24"}});
  ASSERT_EQ(post().body, json({{"amount", 450}}));
  const auto record = api->get("/api/m/parties/" + customer, owner);
  ASSERT_EQ(record.status, 200) << record.body;
  EXPECT_EQ(record.body["interest_charged_to"], "2026-11-08");
  // The whole record is sent back, as an editing form would do, with a real change next to the
  // altered day. Had the day gone back to January, the preview below would charge the same days
  // again.
  json edited = record.body;
  edited["interest_charged_to"] = "2026-01-01";
  edited["phone"] = "05321112233";
  const auto saved = api->post("/api/m/parties", edited, owner);
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(charged_to(), "2026-11-08");
  EXPECT_EQ(preview().body, json({{"amount", 0}}));

  // A new party cannot bring a charged day along either; it starts out empty.
  const auto created =
      api->post("/api/m/parties", {{"name", "Yeni"}, {"interest_charged_to", "2099-01-01"}}, owner);
  ASSERT_EQ(created.status, 200) << created.body;
  EXPECT_TRUE(created.body["interest_charged_to"].is_null());
}

MARKET_BOTH_DATABASES(PartyAccounts);

}  // namespace
}  // namespace market::api
