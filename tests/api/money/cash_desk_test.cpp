/*
 * Drives the cash endpoints over HTTP: expense and income vouchers, transfers between accounts,
 * the list of moves, the day summary and the closing of a day. Vouchers, collections, sales and
 * transfers all end up as signed rows in cash_moves, and the balances, lists and summaries checked
 * here are worked out from those rows. A closing compares the counted cash with the summary and
 * stores both. Amounts are whole hundredths, so 2500 reads as 25,00 ₺. Requests without a date
 * fall on 2026-11-08, which the tests treat as today.
 */
#include <gtest/gtest.h>

#include <limits>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/common/after_write.hpp"
#include "tests/api/money/cash_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// Both read endpoints refuse with this one text. It names the cash permission although the
// permissions for reports and for closing the day open the same books, as the access test below
// shows.
constexpr const char* NO_CASH_READ =
    "Bu işlem için yetkiniz yok: Kasa / banka hareketi, tahsilat, ödeme";

class CashDesk : public test::CashTest {
 protected:
  // The name must be one the set-up has created for this organization, because the first match is
  // dereferenced directly. The id is returned as a copy, so it outlives the session opened here.
  std::string category(const std::string& name) {
    db::Session session = db::SessionLocal();
    return session.query(models::expense_categories())
        .where("org_id", org)
        .where("name", name)
        .first()
        ->id();
  }
};

// The direction decides the sign of the move: gider is stored negative, gelir positive. It comes
// from the request or from the category, and with neither the voucher is an expense, so 300 is
// booked as -300. The description falls back from the given text to the category's name, and to
// the direction itself if there is neither.
TEST_P(CashDesk, AVoucherBooksItsDirectionWithTheCategorysNameAndDirection) {
  const struct {
    const char* rule;
    json body;
    std::int64_t amount;
    std::string kind, description;
  } cases[] = {
      {"an expense of a category",
       {{"amount", 2500}, {"category_id", category("Kira")}},
       -2500,
       "gider",
       "Kira"},
      {"an income category without a direction",
       {{"amount", 900}, {"category_id", category("Diğer gelir")}},
       900,
       "gelir",
       "Diğer gelir"},
      {"income without category or text",
       {{"amount", 1000}, {"direction", "gelir"}},
       1000,
       "gelir",
       "gelir"},
      {"neither", {{"amount", 300}, {"description", "Çay ocağı"}}, -300, "gider", "Çay ocağı"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    json body = c.body;
    // Added here because every case uses the same drawer, which keeps the table down to what
    // differs.
    body["account_id"] = account("kasa");
    const auto reply = post("/api/cash/expense", body);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body, json({{"ok", true}}));
    // The last row is the one this case has just written; earlier cases leave theirs in place.
    const json move = all(models::cash_moves()).back();
    EXPECT_EQ(move["amount"], c.amount);
    EXPECT_EQ(move["kind"], c.kind);
    EXPECT_EQ(move["method"], "nakit");
    EXPECT_EQ(move["description"], c.description);
    // For a case without a category value() yields null, so the move must then hold null as well.
    EXPECT_EQ(move["category_id"], body.value("category_id", json()));
    const json audit = all(models::audit_log()).back();
    // The audit row records the direction as its action and points to the account, not to the
    // move.
    EXPECT_EQ(audit["action"], c.kind);
    EXPECT_EQ(audit["entity"], "cash_accounts");
    EXPECT_EQ(audit["entity_id"], account("kasa"));
  }
  // The first audit row belongs to the first case: 2500 is written as 25,00 ₺ without the minus
  // sign that the move carries.
  EXPECT_EQ(all(models::audit_log()).front()["detail"], "25,00 ₺ Kira");
}

TEST_P(CashDesk, ARefusedVoucherStoresNothing) {
  // An account that exists but belongs to another branch, so it tests the 403, which differs from
  // the 404 for no account.
  const std::string foreign = other_branch_drawer();
  const struct {
    const char* rule;
    json body;
    int status;
    std::string detail, code;
  } cases[] = {
      {"no account", {{"amount", 100}}, 404, "Hesap bulunamadı", "bulunamadi"},
      {"another branch's account",
       {{"account_id", foreign}, {"amount", 100}},
       403,
       "Hesap bu şubenin değil",
       "hata"},
      {"no amount", {{"account_id", account("kasa")}}, 400, "Tutar girin", "hata"},
      {"an unknown category",
       {{"account_id", account("kasa")}, {"amount", 100}, {"category_id", "x"}},
       404,
       "Kategori bulunamadı",
       "bulunamadi"},
      {"a direction of its own",
       {{"account_id", account("kasa")}, {"amount", 100}, {"direction", "tahsilat"}},
       400,
       "Geçersiz yön: tahsilat (gelir veya gider olmalı)",
       "hata"},
      {"a date that is none",
       {{"account_id", account("kasa")}, {"amount", 100}, {"date", "8.11.2026"}},
       400,
       "Tarih geçersiz: 8.11.2026 (örnek: 2026-11-08 veya 2026-11-08T10:00:00)",
       "hata"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refusal(post("/api/cash/expense", c.body), c.status, c.detail, c.code);
  }
  // Kept out of the table because a fractional amount is turned away with 422, while the refusals
  // above carry a message and a code.
  EXPECT_EQ(post("/api/cash/expense", {{"account_id", account("kasa")}, {"amount", 1.5}}).status,
            422);
  // Counted once after all cases, so a row left behind by any of them shows up here.
  EXPECT_EQ(count(models::cash_moves()), 0);
  EXPECT_EQ(count(models::audit_log()), 0);
}

// The source pays the full 10000 and the target receives 10000 - 50 = 9950. The fee gets no row of
// its own; it exists only as the difference between the two moves.
TEST_P(CashDesk, ATransferLeavesItsFeeWithTheBank) {
  const auto reply = post("/api/cash/transfer", {{"from_id", account("kasa")},
                                                 {"to_id", account("banka")},
                                                 {"amount", 10000},
                                                 {"fee", 50},
                                                 {"date", "2026-11-08T09:30:00"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, json({{"ok", true}}));
  // The drawer started at 0, so a transfer may take an account below zero.
  EXPECT_EQ(balance(account("kasa")), -10000);
  EXPECT_EQ(balance(account("banka")), 9950);
  const json moves = all(models::cash_moves());
  ASSERT_EQ(moves.size(), 2u);
  for (const json& move : moves) {
    EXPECT_EQ(move["kind"], "virman");
    EXPECT_EQ(move["date"], "2026-11-08T09:30:00");
    EXPECT_EQ(move["description"], "Merkez kasa → Banka hesabı");
    // The shared id is what ties the two halves of a transfer together.
    EXPECT_EQ(move["transfer_id"], moves[0]["transfer_id"]);
  }
  // Without this check the comparison in the loop would also pass if both ids were null.
  EXPECT_FALSE(moves[0]["transfer_id"].is_null());
  // Unlike a voucher, a transfer writes no audit row.
  EXPECT_EQ(count(models::audit_log()), 0);
}

TEST_P(CashDesk, ATransferIsRefusedForABadFeeOneAccountTwiceOrAnotherBranchsAccount) {
  const std::string foreign = other_branch_drawer();
  const std::string kasa = account("kasa");
  const std::string banka = account("banka");
  // The fee may run from 0 up to the amount, and the cases sit one step outside each end: -1 and
  // 10001 for a transfer of 10000. A missing amount and a repeated account share one message. The
  // last date has a space where the T belongs, which is enough to refuse it.
  const struct {
    const char* rule;
    json body;
    int status;
    std::string detail;
  } cases[] = {
      {"a fee below 0",
       {{"from_id", kasa}, {"to_id", banka}, {"amount", 10000}, {"fee", -1}},
       400,
       "Masraf 0 ile transfer tutarı arasında olmalı"},
      {"a fee above the amount",
       {{"from_id", kasa}, {"to_id", banka}, {"amount", 10000}, {"fee", 10001}},
       400,
       "Masraf 0 ile transfer tutarı arasında olmalı"},
      {"the same account",
       {{"from_id", kasa}, {"to_id", kasa}, {"amount", 10000}},
       400,
       "Geçerli tutar ve iki farklı hesap seçin"},
      {"no amount",
       {{"from_id", kasa}, {"to_id", banka}},
       400,
       "Geçerli tutar ve iki farklı hesap seçin"},
      {"another branch's source",
       {{"from_id", foreign}, {"to_id", banka}, {"amount", 100}},
       403,
       "Kaynak hesap bu şubenin değil"},
      {"another branch's target",
       {{"from_id", kasa}, {"to_id", foreign}, {"amount", 100}},
       403,
       "Hedef hesap bu şubenin değil"},
      {"a date that is none",
       {{"from_id", kasa}, {"to_id", banka}, {"amount", 100}, {"date", "2026-11-08 10:00"}},
       400,
       "Tarih geçersiz: 2026-11-08 10:00 (örnek: 2026-11-08 veya 2026-11-08T10:00:00)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refusal(post("/api/cash/transfer", c.body), c.status, c.detail, "hata");
  }
  // Stands apart from the table because its code is "bulunamadi", while the loop expects "hata"
  // throughout.
  expect_refusal(post("/api/cash/transfer", {{"from_id", "yok"}, {"to_id", banka}, {"amount", 1}}),
                 404, "Kaynak hesap bulunamadı", "bulunamadi");
  EXPECT_EQ(post("/api/cash/transfer",
                 {{"from_id", kasa}, {"to_id", banka}, {"amount", 100}, {"fee", 0.5}})
                .status,
            422);
  EXPECT_EQ(count(models::cash_moves()), 0);
}

TEST_P(CashDesk, TheDaySummaryAndClosingOfAPastDayCountOnlyWhatTheDrawerHeldThatEvening) {
  const db::RowPtr ali = party("Ali");
  const db::RowPtr goods = product("Tohum", 1500);
  receive(*goods, 10000);
  const std::string kasa = account("kasa");
  const std::string foreign = other_branch_drawer();
  // Yesterday: a collection and an expense.
  ASSERT_EQ(post("/api/cash/collect",
                 {{"party_id", ali->id()}, {"amount", 1000}, {"date", "2026-11-07T15:00:00"}})
                .status,
            200);
  ASSERT_EQ(post("/api/cash/expense", {{"account_id", kasa},
                                       {"amount", 300},
                                       {"category_id", category("Kira")},
                                       {"date", "2026-11-07T16:00:00"}})
                .status,
            200);
  // Today: a cash sale, a card sale, a collection; another branch's drawer moves too.
  ASSERT_EQ(sell({{"lines", {{{"product_id", goods->id()}, {"qty", 1}}}}}).status, 200);
  // Two units at 1500 paid by card: the 3000 goes to the POS account and must stay out of the
  // drawer's cash.
  ASSERT_EQ(sell({{"lines", {{{"product_id", goods->id()}, {"qty", 2}}}},
                  {"payments", {{{"method", "kart"}, {"amount", 3000}}}}})
                .status,
            200);
  ASSERT_EQ(post("/api/cash/collect", {{"party_id", ali->id()}, {"amount", 2000}}).status, 200);
  // The odd amount would be easy to spot if the other branch's move slipped into one of the sums
  // below.
  add(models::cash_moves(), {{"account_id", foreign},
                             {"branch_id", other_branch},
                             {"amount", 7777},
                             {"kind", "gelir"},
                             {"date", "2026-11-08T09:00:00"}});
  // Booked in this branch's books through the other branch's drawer, as an older version let.
  add(models::cash_moves(), {{"account_id", foreign},
                             {"amount", 100},
                             {"kind", "gelir"},
                             {"method", "havale"},
                             {"date", "2026-11-08T09:30:00"}});

  // Asked only after today's moves are in the books, so a summary that did not stop at the end of
  // the day asked for would show more than 700.
  const auto yesterday = get("/api/cash/day?date=2026-11-07");
  ASSERT_EQ(yesterday.status, 200) << yesterday.body;
  // The whole body is compared, so an extra field fails as well. Only the drawer is listed,
  // because no other account moved that day.
  EXPECT_EQ(yesterday.body,
            json({{"date", "2026-11-07"},
                  {"sales_count", 0},
                  {"sales_total", 0},
                  {"sales_kdv", 0},
                  {"credit_total", 0},
                  {"returns_total", 0},
                  {"by_method", {{"nakit", 700}}},
                  {"by_account",
                   {{{"id", kasa}, {"name", "Merkez kasa"}, {"kind", "kasa"}, {"amount", 700}}}},
                  {"cash_expected", 700},
                  {"collections", 1000},
                  {"expenses", 300}}));
  const auto today = get("/api/cash/day");
  ASSERT_EQ(today.status, 200) << today.body;
  EXPECT_EQ(today.body["date"], "2026-11-08");
  EXPECT_EQ(today.body["sales_count"], 2);
  EXPECT_EQ(today.body["sales_total"], 4500);
  // Cash is the sale of 1500 plus the collection of 2000; the transfer method holds just the 100
  // booked through the other drawer.
  EXPECT_EQ(today.body["by_method"], json({{"nakit", 3500}, {"kart", 3000}, {"havale", 100}}));
  // An account of another branch is listed without its name or kind, but its amount is kept. That
  // way both breakdowns add up to the same 6600.
  EXPECT_EQ(today.body["by_account"],
            json({{{"id", kasa}, {"name", "Merkez kasa"}, {"kind", "kasa"}, {"amount", 3500}},
                  {{"id", account("pos")},
                   {"name", "POS (kredi kartı)"},
                   {"kind", "pos"},
                   {"amount", 3000}},
                  {{"id", foreign}, {"name", "?"}, {"kind", ""}, {"amount", 100}}}));
  // This is what the drawer should hold by the evening and not the day's movement: 700 from
  // yesterday plus 3500 from today. The 100 in the other branch's drawer does not count.
  EXPECT_EQ(today.body["cash_expected"], 4200);
  // Only the collection from the party counts here; the money from the cash sale does not.
  EXPECT_EQ(today.body["collections"], 2000);
  EXPECT_EQ(today.body["expenses"], 0);

  const auto closed_yesterday = post(
      "/api/cash/close-day", {{"date", "2026-11-07"}, {"counted_cash", 650}, {"note", "eksik"}});
  ASSERT_EQ(closed_yesterday.status, 200) << closed_yesterday.body;
  EXPECT_EQ(closed_yesterday.body["date"], "2026-11-07");
  EXPECT_EQ(closed_yesterday.body["counted_cash"], 650);
  // The difference is counted minus expected, 650 - 700, so a negative value means cash is
  // missing.
  EXPECT_EQ(closed_yesterday.body["diff"], -50);
  EXPECT_EQ(closed_yesterday.body["note"], "eksik");
  EXPECT_EQ(closed_yesterday.body["user_name"], "Ayşe");
  // The closing carries the full summary as the day endpoint returned it, which records what the
  // count was compared with.
  EXPECT_EQ(closed_yesterday.body["summary"], yesterday.body);
  const json audit = all(models::audit_log()).back();
  EXPECT_EQ(audit["action"], "gun_sonu");
  EXPECT_EQ(audit["entity"], "day_closings");
  EXPECT_EQ(audit["entity_id"], closed_yesterday.body["id"]);
  EXPECT_EQ(audit["detail"], "Sayılan 6,50 ₺ fark -0,50 ₺");

  // Without a date the closing is for today, and 4200 matches the expected cash exactly.
  const auto closed_today = post("/api/cash/close-day", {{"counted_cash", 4200}});
  ASSERT_EQ(closed_today.status, 200) << closed_today.body;
  EXPECT_EQ(closed_today.body["date"], "2026-11-08");
  EXPECT_EQ(closed_today.body["diff"], 0);
  // Whole digits are accepted as text too. Today is being closed a second time, and this adds a
  // third row instead of replacing the earlier one.
  ASSERT_EQ(post("/api/cash/close-day", {{"counted_cash", "4300"}}).status, 200);
  EXPECT_EQ(count(models::day_closings()), 3);
}

TEST_P(CashDesk, ADayThatIsNoDateIsRefusedAndACountThatIsNoWholeNumberToo) {
  // The query holds "dün" percent-encoded, and the message must repeat it decoded.
  expect_refusal(get("/api/cash/day?date=d%C3%BCn"), 400, "Tarih geçersiz: dün (örnek: 2026-11-08)",
                 "hata");
  // Well formed, but there is no month 13, so checking the pattern alone would not be enough.
  expect_refusal(post("/api/cash/close-day", {{"date", "2026-13-01"}}), 400,
                 "Tarih geçersiz: 2026-13-01 (örnek: 2026-11-08)", "hata");
  // A time is refused here although vouchers accept one, because a closing covers a whole day.
  expect_refusal(post("/api/cash/close-day", {{"date", "2026-11-07T10:00:00"}}), 400,
                 "Tarih geçersiz: 2026-11-07T10:00:00 (örnek: 2026-11-08)", "hata");
  // The body is sent as raw text so that these literals arrive exactly as written. 1e400 is too
  // large for a double, and the last number is one below the smallest 64-bit integer.
  for (const char* counted : {"12.5", "\"bin\"", "1e400", "-9223372036854775809"}) {
    SCOPED_TRACE(counted);
    const auto reply = api->post_text("/api/cash/close-day",
                                      std::string("{\"counted_cash\": ") + counted + "}", owner);
    EXPECT_EQ(reply.status, 422) << reply.body;
  }
  // A count whose difference from a drawer in debt would not fit in 64 bits.
  ASSERT_EQ(post("/api/cash/expense", {{"account_id", account("kasa")}, {"amount", 100}}).status,
            200);
  // The drawer stands at -100, so the difference would be the largest 64-bit value plus 100. The
  // count by itself fits, which is why this is a 400 with a message and not a 422 like those
  // above.
  expect_refusal(
      post("/api/cash/close-day", {{"counted_cash", std::numeric_limits<std::int64_t>::max()}}),
      400, "Sayılan nakit geçersiz", "hata");
  EXPECT_EQ(count(models::day_closings()), 0);
}

TEST_P(CashDesk, TheCashBooksAreReadByWhoeverMayCloseTheDayManageCashOrSeeReports) {
  // Reading and closing are separate rights. The permission to close a day brings reading with it,
  // but a cashier or a reader of reports cannot close.
  const struct {
    const char* who;
    std::string token;
    bool reads;
    bool closes;
  } cases[] = {
      {"the owner", owner, true, true},
      {"a cashier", cashier, true, false},
      {"a reader of reports", sign_in("Rapor", "misafir", {"reports.view"}), true, false},
      {"a closer of days", sign_in("Gün sonu", "misafir", {"cash.close_day"}), true, true},
      {"a guest", sign_in("Misafir", "misafir"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    for (const char* path : {"/api/cash/moves", "/api/cash/day"}) {
      const auto reply = api->get(path, c.token);
      if (c.reads) {
        EXPECT_EQ(reply.status, 200) << path << " " << reply.body;
      } else {
        expect_refusal(reply, 403, NO_CASH_READ, "yetki");
      }
    }
    // An empty body is a valid closing, so the permission alone decides the outcome here.
    const auto closing = api->post("/api/cash/close-day", json::object(), c.token);
    if (c.closes) {
      EXPECT_EQ(closing.status, 200) << closing.body;
    } else {
      expect_refusal(closing, 403, "Bu işlem için yetkiniz yok: Gün sonu alma", "yetki");
    }
    // The installments are open to everyone in the table, even the guest who is refused the cash
    // books.
    EXPECT_EQ(api->get("/api/installments", c.token).status, 200);
  }
}

TEST_P(CashDesk, TheMovesListShowsTheBranchsMovementsNewestFirstWithinItsFilters) {
  const std::string kasa = account("kasa");
  const std::string banka = account("banka");
  const std::string foreign = other_branch_drawer();
  // Only the first pair is spelled out; the other braces take their type from it. The moves are
  // entered oldest first, so the order expected below cannot be plain insertion order.
  for (const auto& [account_id, date] : {std::pair{kasa, "2026-11-05T10:00:00"},
                                         {banka, "2026-11-06T10:00:00"},
                                         {kasa, "2026-11-07T10:00:00"},
                                         {kasa, "2026-11-08T10:00:00"}}) {
    ASSERT_EQ(
        post("/api/cash/expense", {{"account_id", account_id}, {"amount", 100}, {"date", date}})
            .status,
        200);
  }
  // This is the latest move of all, so it would head the unfiltered list if the branch were not
  // checked.
  add(models::cash_moves(), {{"account_id", foreign},
                             {"branch_id", other_branch},
                             {"amount", 1},
                             {"kind", "gelir"},
                             {"date", "2026-11-08T11:00:00"}});
  // Cuts each timestamp to its first ten characters, the day, which is enough to tell this
  // branch's moves apart.
  const auto dates = [&](const std::string& query) {
    const auto reply = get("/api/cash/moves" + query);
    EXPECT_EQ(reply.status, 200) << reply.body;
    json out = json::array();
    for (const json& move : reply.body)
      out.push_back(move["date"].get<std::string>().substr(0, 10));
    return out;
  };
  EXPECT_EQ(dates(""), json({"2026-11-08", "2026-11-07", "2026-11-06", "2026-11-05"}));
  EXPECT_EQ(dates("?account_id=" + kasa), json({"2026-11-08", "2026-11-07", "2026-11-05"}));
  // The end date covers its whole day: the move at 10:00 on 2026-11-07 is included, although its
  // timestamp sorts after the bare date as text.
  EXPECT_EQ(dates("?date_from=2026-11-06&date_to=2026-11-07"), json({"2026-11-07", "2026-11-06"}));
  EXPECT_EQ(dates("?limit=2"), json({"2026-11-08", "2026-11-07"}));
  // A limit of 0 is raised to 1 here, unlike in the master data lists, where it returns no rows.
  EXPECT_EQ(dates("?limit=0"), json({"2026-11-08"}));
}

TEST_P(CashDesk, EveryCommittedCashWriteWakesTheSyncClientOnceAndARefusedOneDoesNot) {
  int calls = 0;
  // The callback refers to calls, which is declared first and therefore destroyed after the
  // registration.
  const services::WriteHookRegistration hook = services::on_after_write([&] { ++calls; });
  // The fixture stores the party after the hook is in place, yet the total below is exactly the
  // four requests, so this insert does not trigger it.
  const db::RowPtr ali = party("Ali");
  const std::string kasa = account("kasa");
  EXPECT_EQ(post("/api/cash/collect", {{"party_id", ali->id()}, {"amount", 100}}).status, 200);
  EXPECT_EQ(post("/api/cash/expense", {{"account_id", kasa}, {"amount", 100}}).status, 200);
  // A transfer stores two moves but must wake the client only once, since the count is per request
  // and not per row.
  EXPECT_EQ(
      post("/api/cash/transfer", {{"from_id", kasa}, {"to_id", account("banka")}, {"amount", 1}})
          .status,
      200);
  EXPECT_EQ(post("/api/cash/close-day", json::object()).status, 200);
  EXPECT_EQ(calls, 4);
  // The collection has no amount and is refused, so the counter must stay at 4.
  EXPECT_EQ(post("/api/cash/collect", {{"party_id", ali->id()}}).status, 400);
  EXPECT_EQ(calls, 4);
}

// Provides the instantiation without which the TEST_P cases above would not run.
MARKET_BOTH_DATABASES(CashDesk);

}  // namespace
}  // namespace market::api
