/*
 * Exercises the cloud's push endpoint: which changes are stored or refused and for what reason,
 * how clock values decide between two copies of a row, which user columns a device cannot alter,
 * what one branch may do to another's rows, and the bounds on a request. Helpers build rows that a
 * case then spoils or edits; they are pushed as a device, and the tests check the reply against
 * the row read back from the database. Order matters within a test: an edit must carry a larger
 * clock value than the stored copy, or it is refused as stale before it can show anything else.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "market/core/time/hlc.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/limits.hpp"
#include "tests/api/sync/cloud_fixture.hpp"
#include "tests/kasa/support/log_capture.hpp"
#include "tests/support/raw_connection.hpp"
#include "tests/support/rows.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

constexpr std::int64_t HOUR_MS = 3'600'000;
// A shop computer's clock value just after `stored`: the cloud's process-wide clock may stand
// ahead of the wall clock after an earlier case, and so may the rows it wrote itself.
std::string just_after(const std::string& stored) {
  // Keeps the milliseconds and raises the counter by one: a stored counter of 4 becomes 5 at the
  // same time. The result is larger than the stored value wherever the wall clock stands, and adds
  // nothing to how far ahead it already is.
  const core::hlc::Stamp s = core::hlc::parse(stored);
  return core::hlc::fmt(s.ms, s.cnt + 1, "l00c0ffe");
}

// The row helpers start from columns the cloud accepts and lay `fields` over them, so a case names
// only what it changes. They build JSON and store nothing; a row reaches the cloud only when a
// test pushes it.
class SyncPush : public CloudTest {
 protected:
  json product(const json& fields = json::object()) const {
    json all = {{"name", "Tohum"}};
    // A given field replaces the default, also when it is null: {"name", nullptr} leaves the key
    // in place with a null value. To leave a column out altogether, a test has to erase it
    // afterwards.
    all.update(fields);
    return row(models::products(), all, "");
  }
  json move(const std::string& branch, const json& fields = json::object()) const {
    json all = {{"product_id", "p"},
                {"warehouse_id", "w"},
                {"qty", 1000},
                {"kind", "alis"},
                {"date", "2026-11-08T10:00:00"}};
    all.update(fields);
    return row(models::stock_moves(), all, branch);
  }
  json installment(const std::string& branch, const json& fields = json::object()) const {
    json all = {{"party_id", "c"}, {"due_date", "2026-12-08"}, {"amount", 50000}};
    all.update(fields);
    return row(models::installments(), all, branch);
  }
  json cheque(const std::string& branch, const json& fields = json::object()) const {
    json all = {{"amount", 90000}, {"due_date", "2026-12-20"}, {"date", "2026-11-08T10:00:00"}};
    all.update(fields);
    return row(models::checks(), all, branch);
  }
  json user(const json& fields) const { return row(models::users(), fields, ""); }

  // Pushes one change and gives back its outcome: "ok" or the reason it was refused.
  std::string outcome(const std::string& token, const json& one) const {
    const ApiReply reply = push(token, json::array({one}));
    EXPECT_EQ(reply.status, 200) << reply.body;
    // With a single change the accepted count is either 1 or 0. When it is not 1, at(0) throws if
    // the rejected list is empty, so a change that was neither stored nor refused cannot pass as
    // an outcome.
    if (reply.body["accepted"] == 1) return "ok";
    return reply.body["rejected"].at(0).value("reason", "");
  }
};

TEST_P(SyncPush, EachChangeIsRefusedForTheFirstReasonThatAppliesInTheFixedOrder) {
  // Written straight to the database, because no device of this organisation could push a row for
  // the other one.
  const std::string foreign_product =
      insert_row(models::products(), {{"name", "Komşunun"}, {"org_id", other_org}});
  struct Case {
    const char* what;
    json change;
    const char* outcome;
  };
  // Some rows break two rules to show which is tested first. The row of another organisation also
  // has the clock value "x" and yields foreign_ref, not bad_hlc; the superadmin with an empty node
  // yields bad_hlc, not read_only. The two rows around 24 hours differ only in their clock: 25
  // hours ahead is refused, 23 hours is taken.
  const Case cases[] = {
      {"a table outside sync", {{"table", "kv"}, {"row", product()}}, "invalid"},
      {"an unknown table", {{"table", "nope"}, {"row", product()}}, "invalid"},
      {"a row without id", change(models::products(), product({{"id", ""}})), "invalid"},
      {"another organisation, bad clock too",
       change(models::products(), product({{"org_id", other_org}, {"hlc", "x"}})), "foreign_ref"},
      {"another branch's own row",
       change(models::branches(),
              row(models::branches(), {{"id", branch_b}, {"name", "B"}}, branch_b)),
       "foreign_ref"},
      {"a stock movement of branch B", change(models::stock_moves(), move(branch_b)),
       "foreign_ref"},
      {"a ledger entry of branch B",
       change(models::ledger(), row(models::ledger(),
                                    {{"party_id", "c"},
                                     {"amount", 100},
                                     {"kind", "satis"},
                                     {"date", "2026-11-08T10:00:00"}},
                                    branch_b)),
       "foreign_ref"},
      {"a product with any branch", change(models::products(), product({{"branch_id", branch_b}})),
       "ok"},
      {"a clock value with an empty node, superadmin too",
       change(models::users(),
              user({{"name", "X"}, {"role", "superadmin"}, {"hlc", "1794121200000-0001-"}})),
       "bad_hlc"},
      {"25 hours ahead", change(models::products(), product({{"hlc", hlc(1, 25 * HOUR_MS)}})),
       "clock_skew"},
      {"23 hours ahead", change(models::products(), product({{"hlc", hlc(1, 23 * HOUR_MS)}})),
       "ok"},
      {"a superadmin", change(models::users(), user({{"name", "X"}, {"role", "superadmin"}})),
       "read_only"},
      {"a new owner", change(models::users(), user({{"name", "X"}, {"role", "owner"}})),
       "read_only"},
      {"an id stored in another organisation",
       change(models::products(), product({{"id", foreign_product}})), "foreign_ref"},
      {"a stock movement of its own branch", change(models::stock_moves(), move(branch_a)), "ok"},
  };
  // All cases travel in one push, so the test also shows that a refusal does not stop the changes
  // behind it.
  json changes = json::array();
  for (const Case& c : cases) changes.push_back(c.change);
  const ApiReply reply = push(device_a, changes);
  ASSERT_EQ(reply.status, 200) << reply.body;
  json expected = json::array();
  int accepted = 0;
  // Three of the fifteen cases are accepted. The other twelve must appear in the order they were
  // sent, each with the table and id it came with, even when the table is unknown.
  for (const Case& c : cases) {
    if (std::string(c.outcome) == "ok") {
      ++accepted;
      continue;
    }
    expected.push_back(
        {{"table", c.change["table"]}, {"id", c.change["row"]["id"]}, {"reason", c.outcome}});
  }
  EXPECT_EQ(reply.body["accepted"], accepted);
  EXPECT_EQ(reply.body["rejected"], expected);
  EXPECT_TRUE(core::hlc::valid(reply.body["server_hlc"]));
  EXPECT_GE(core::hlc::parse(reply.body["server_hlc"].get<std::string>()).ms, NOW_MS + 23 * HOUR_MS)
      << "the 23-hours-ahead value advanced the cloud clock";
  // The refused change carried the id of this stored product; its row must still belong to the
  // other organisation.
  EXPECT_EQ(stored(models::products(), foreign_product)->text("org_id"), other_org);
}

TEST_P(SyncPush, TheCopyWithTheLargerClockValueWinsAndAnEqualOneIsStale) {
  const json first = product({{"hlc", hlc(5, HOUR_MS)}, {"sale_price", 1000}});
  ASSERT_EQ(outcome(device_a, change(models::products(), first)), "ok");
  const std::int64_t seq = stored(models::products(), first["id"])->integer("seq");
  // Same id and same clock value but another price, sent from the other device: the tie goes to
  // the stored copy, so the price stays at 1000.
  json same_clock = first;
  same_clock["sale_price"] = 2000;
  EXPECT_EQ(outcome(device_b, change(models::products(), same_clock)), "stale");
  EXPECT_EQ(stored(models::products(), first["id"])->integer("sale_price"), 1000);
  json later = first;
  later["hlc"] = hlc(6, HOUR_MS);
  later["sale_price"] = 3000;
  // A seq sent by a device must not be used. If this 1 were stored, the row would fall behind the
  // cursors of devices that have already pulled further and they would never get the new price.
  later["seq"] = 1;
  EXPECT_EQ(outcome(device_b, change(models::products(), later)), "ok");
  const db::RowPtr now = stored(models::products(), first["id"]);
  EXPECT_EQ(now->integer("sale_price"), 3000);
  EXPECT_EQ(now->text("hlc"), later["hlc"]);
  EXPECT_EQ(now->text("updated_at"), later["updated_at"]);
  // The winning update takes a new, larger seq, which places the row after the cursor of a device
  // that had already seen the first version.
  EXPECT_GT(now->integer("seq"), seq);
}

TEST_P(SyncPush, ADeviceCannotTakeOverOrRenameTheAccountsOfUsers) {
  const db::RowPtr owner = stored(models::users(), owner_id);
  json changed_owner = owner->to_json();
  // The JSON comes from the stored row and so includes the cloud's own seq, which is not part of
  // what a device sends.
  changed_owner.erase("seq");
  // The clock value is raised along with the other fields; without that the push would be stale
  // and the unchanged columns below would prove nothing.
  changed_owner.update({{"name", "Ayşe Hanım"},
                        {"active", false},
                        {"deleted", true},
                        {"email", "baska@example.com"},
                        {"role", "cashier"},
                        {"password_hash", "kırık"},
                        {"hlc", just_after(owner->text("hlc"))}});
  EXPECT_EQ(outcome(device_a, change(models::users(), changed_owner)), "ok");
  const db::RowPtr after = stored(models::users(), owner_id);
  // The change is accepted as a whole, but of these columns only the name is taken over. The
  // active and deleted flags, e-mail, role and password hash keep their stored values without any
  // sign of it in the outcome.
  EXPECT_EQ(after->text("name"), "Ayşe Hanım");
  EXPECT_TRUE(after->boolean("active"));
  EXPECT_FALSE(after->boolean("deleted"));
  EXPECT_EQ(after->text("email"), "ayse@example.com");
  EXPECT_EQ(after->text("role"), "owner");
  EXPECT_EQ(after->text("password_hash"), owner->text("password_hash"));

  // The owner already has this e-mail. The new cashier is still stored, with a null e-mail,
  // instead of being refused.
  json cashier = user({{"name", "Can"}, {"role", "cashier"}, {"email", "ayse@example.com"}});
  EXPECT_EQ(outcome(device_a, change(models::users(), cashier)), "ok");
  EXPECT_TRUE(stored(models::users(), cashier["id"])->is_null("email"));
  // Now the row exists and the address is a different one, yet role and e-mail both stay as they
  // were: a later push can neither promote the cashier nor fill in the e-mail. The clock value is
  // taken from the stored row, because the cloud may have given it a newer one than was pushed.
  cashier.update({{"role", "owner"},
                  {"hlc", just_after(stored(models::users(), cashier["id"])->text("hlc"))},
                  {"email", "can@example.com"}});
  EXPECT_EQ(outcome(device_a, change(models::users(), cashier)), "ok");
  EXPECT_EQ(stored(models::users(), cashier["id"])->text("role"), "cashier");
  EXPECT_TRUE(stored(models::users(), cashier["id"])->is_null("email"));
}

// The device keeps the copy it pushed unless the cloud's copy has a larger clock value: a copy
// the cloud changed on the way in must carry a newer one, or the two stay apart for good.
TEST_P(SyncPush, AUserRowTheCloudAdjustsComesBackToTheDeviceWithANewerClockValue) {
  const db::RowPtr owner = stored(models::users(), owner_id);
  json demoted = owner->to_json();
  demoted.erase("seq");
  demoted.update({{"role", "cashier"},
                  {"email", "baska@example.com"},
                  {"hlc", just_after(owner->text("hlc"))}});
  const json renamed = user({{"name", "Deniz"}, {"role", "cashier"}});
  const json taken = user({{"name", "Can"}, {"role", "cashier"}, {"email", "ayse@example.com"}});
  json promoted = user({{"name", "Ece"}, {"role", "cashier"}});
  // These two must be stored as they are before the cases run. `renamed` is the copy that needs no
  // adjusting, and `promoted` must exist as a cashier, since a new user with the role owner would
  // be refused as read_only.
  ASSERT_EQ(outcome(device_a, change(models::users(), renamed)), "ok");
  ASSERT_EQ(outcome(device_a, change(models::users(), promoted)), "ok");
  // This edits only the local copy; the promotion itself is pushed in the loop below with the
  // other adjusted cases.
  promoted.update({{"role", "owner"}, {"hlc", hlc(2)}});
  const struct {
    const char* rule;
    json pushed;
    bool adjusted;
  } cases[] = {
      {"an owner demoted and given another e-mail", demoted, true},
      {"a new user with an e-mail taken", taken, true},
      {"a cashier promoted to owner", promoted, true},
      {"a user the cloud takes as sent", renamed, false},
  };
  for (const auto& c : cases) {
    // The unadjusted user was pushed above, and sending it again with the same clock value would
    // be stale.
    if (c.adjusted) {
      ASSERT_EQ(outcome(device_a, change(models::users(), c.pushed)), "ok") << c.rule;
    }
  }
  // Pulled once after all the pushes, so what arrives is the final state of each user.
  const json pulled = pull_all(device_a);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string id = c.pushed["id"];
    // Searches from the back, so if a user came more than once the latest copy is the one
    // compared.
    const auto copy = std::find_if(pulled.rbegin(), pulled.rend(), [&](const json& change) {
      return change["table"] == "users" && change["row"]["id"] == id;
    });
    ASSERT_NE(copy, pulled.rend());
    const json& row = (*copy)["row"];
    const db::RowPtr kept = stored(models::users(), id);
    EXPECT_EQ(row["hlc"], kept->text("hlc"));
    EXPECT_EQ(row["role"], kept->text("role"));
    // Goes through to_json so that an e-mail the cloud cleared is compared as null and not as a
    // text.
    EXPECT_EQ(row["email"], kept->to_json()["email"]);
    if (c.adjusted) {
      // The values are compared as text, which relies on the clock format sorting in the same
      // order as the times it stands for.
      EXPECT_GT(row["hlc"].get<std::string>(), c.pushed["hlc"].get<std::string>());
    } else {
      // A row taken as sent keeps the device's own clock value. Both sides then hold equal copies,
      // and the cloud's does not look newer than the one pushed.
      EXPECT_EQ(row["hlc"], c.pushed["hlc"]);
    }
  }
}

// A collection made in one shop settles an instalment, or cashes a cheque, of another.
TEST_P(SyncPush, AnotherBranchMaySettleAnInstalmentOrChequeButNotMoveOrCreateOne) {
  // Both rows are created by branch A's own device, because the exception for other branches
  // covers only rows that are already stored.
  const json debt = installment(branch_a);
  const json paper = cheque(branch_a);
  ASSERT_EQ(outcome(device_a, change(models::installments(), debt)), "ok");
  ASSERT_EQ(outcome(device_a, change(models::checks(), paper)), "ok");

  // The copy still names branch A; only the paid amount and the clock value differ. That is what
  // lets device B's change through.
  json settled = debt;
  settled.update({{"paid", 50000}, {"hlc", hlc(2)}});
  EXPECT_EQ(outcome(device_b, change(models::installments(), settled)), "ok");
  EXPECT_EQ(stored(models::installments(), debt["id"])->integer("paid"), 50000);
  json cashed = paper;
  cashed.update({{"status", "tahsil"}, {"hlc", hlc(2)}});
  EXPECT_EQ(outcome(device_b, change(models::checks(), cashed)), "ok");
  EXPECT_EQ(stored(models::checks(), paper["id"])->text("status"), "tahsil");

  // The clock value is larger than that of the settlement, so the refusal comes from the changed
  // branch and not from a stale copy.
  json moved = debt;
  moved.update({{"branch_id", branch_b}, {"hlc", hlc(3)}});
  EXPECT_EQ(outcome(device_b, change(models::installments(), moved)), "foreign_ref");
  // Nothing is stored under this new id, so there is no debt of branch A to settle: device B would
  // be creating a row for another branch, which is refused.
  EXPECT_EQ(outcome(device_b, change(models::installments(), installment(branch_a))),
            "foreign_ref");
  EXPECT_EQ(outcome(device_b, change(models::checks(), cheque(branch_a))), "foreign_ref");
  EXPECT_EQ(stored(models::installments(), debt["id"])->text("branch_id"), branch_a);
}

TEST_P(SyncPush, ADeviceCannotMoveChangeOrDeleteAnotherBranchsStoredRows) {
  const json warehouse = row(models::warehouses(), {{"name", "A deposu"}}, branch_a);
  const json sale = move(branch_a);
  ASSERT_EQ(outcome(device_a, change(models::warehouses(), warehouse)), "ok");
  ASSERT_EQ(outcome(device_a, change(models::stock_moves(), sale)), "ok");
  // Both edits name branch B, the pusher's own, so a check of the pushed branch alone would let
  // them pass. The refusal has to come from the branch of the stored row.
  json taken = warehouse;
  taken.update({{"branch_id", branch_b}, {"name", "Benim"}, {"hlc", hlc(2)}});
  json deleted = sale;
  deleted.update({{"branch_id", branch_b}, {"deleted", true}, {"hlc", hlc(2)}});
  const ApiReply reply = push(device_b, json::array({change(models::warehouses(), taken),
                                                     change(models::stock_moves(), deleted)}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["accepted"], 0);
  for (const json& refused : reply.body["rejected"]) EXPECT_EQ(refused["reason"], "foreign_ref");
  // Branch, name and deleted flag are read back because the reply alone would not show a change
  // that was refused but still written.
  EXPECT_EQ(stored(models::warehouses(), warehouse["id"])->text("branch_id"), branch_a);
  EXPECT_EQ(stored(models::warehouses(), warehouse["id"])->text("name"), "A deposu");
  EXPECT_FALSE(stored(models::stock_moves(), sale["id"])->boolean("deleted"));
  // Nor may its own device move a stored row out of its branch.
  json away = warehouse;
  away.update({{"branch_id", branch_b}, {"hlc", hlc(3)}});
  EXPECT_EQ(outcome(device_a, change(models::warehouses(), away)), "foreign_ref");
}

TEST_P(SyncPush, ARowTheCloudCannotStoreIsRefusedByItselfAndTheRestIsStored) {
  json fine = product();
  // The value of bku_status is kept exactly as sent, whereas the category kind "xyz" below is
  // refused: not every column that holds a fixed word is checked against a value set.
  json open_word =
      row(models::documents(),
          {{"doc_type", "satis"}, {"date", "2026-11-08T10:00:00"}, {"bku_status", "bakanlikta"}},
          branch_a);
  struct Case {
    const char* what;
    json change;
  };
  // Each entry has one fault, since the reason is "invalid" for all of them and could not tell two
  // faults apart.
  const Case bad[] = {
      {"a text in an integer column", change(models::products(), product({{"sale_price", "on"}}))},
      {"a fraction in an integer column", change(models::products(), product({{"kdv_rate", 1.5}}))},
      {"a text in a boolean column", change(models::products(), product({{"active", "evet"}}))},
      {"a word outside the value set",
       change(models::categories(),
              row(models::categories(), {{"name", "K"}, {"kind", "xyz"}}, ""))},
      {"a text over its bound",
       change(models::products(), product({{"name", std::string(501, 'a')}}))},
      {"null in a required column", change(models::products(), product({{"name", nullptr}}))},
      {"a new row without a required column", change(models::stock_moves(),
                                                     [&] {
                                                       // Erasing the key gives a row that lacks the column,
                                                       // a different case from the null just above. It
                                                       // matters for a new row, which has no stored value
                                                       // to fall back on.
                                                       json m = move(branch_a);
                                                       m.erase("qty");
                                                       return m;
                                                     }())},
      {"an object in a list column",
       change(models::documents(), row(models::documents(),
                                       {{"doc_type", "satis"},
                                        {"date", "2026-11-08T10:00:00"},
                                        {"campaigns", json::object()}},
                                       branch_a))},
      {"a change that is not an object", 7},
      {"a row that is not an object", {{"table", "products"}, {"row", json::array({1})}}},
  };
  // Good rows stand at both ends of the batch. The first must survive the failures that follow it,
  // and the last must still be reached after them, which makes the accepted count 2.
  json changes = json::array({change(models::products(), fine)});
  for (const Case& c : bad) changes.push_back(c.change);
  changes.push_back(change(models::documents(), open_word));
  // Has to be in place before the push whose log lines it collects.
  const LogCapture log("market.sync");
  const ApiReply reply = push(device_a, changes);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["accepted"], 2);
  const std::string logged = log.text();
  const json& first_bad = bad[0].change["row"];
  // The log line names the table, the row's id and the offending column, enough to find the row
  // without repeating what was in it.
  EXPECT_NE(logged.find("products id " + first_bad["id"].get<std::string>() +
                        ": invalid — Geçersiz değer: products.sale_price"),
            std::string::npos)
      << logged;
  EXPECT_EQ(logged.find(std::string(501, 'a')), std::string::npos) << "no value is logged";
  // Stops the test here if the count is off, because the checks below index into the list.
  ASSERT_EQ(reply.body["rejected"].size(), std::size(bad));
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    EXPECT_EQ(reply.body["rejected"][i]["reason"], "invalid") << bad[i].what;
  }
  // Entry 8 is the bare number 7. It has neither table nor row to quote, so both are reported as
  // null and the place in the list is still filled.
  EXPECT_EQ(reply.body["rejected"][8],
            json({{"table", nullptr}, {"id", nullptr}, {"reason", "invalid"}}));
  EXPECT_NE(stored(models::products(), fine["id"]), nullptr);
  EXPECT_EQ(stored(models::documents(), open_word["id"])->text("bku_status"), "bakanlikta");
  // The next push goes through as if nothing had happened.
  EXPECT_EQ(outcome(device_a, change(models::products(), product())), "ok");
}

// Reading stops at a fixed count: of 2,500 changes, indexes 0 to 1999 are stored and 2000 to 2499
// are left alone.
TEST_P(SyncPush, OnlyTheFirstTwoThousandChangesOfAPushAreRead) {
  json changes = json::array();
  for (int i = 0; i < 2500; ++i) {
    changes.push_back(change(models::categories(),
                             row(models::categories(), {{"name", "K" + std::to_string(i)}}, "")));
  }
  // This change would be refused as invalid if it were looked at. It lies beyond the cut, so the
  // empty rejected list shows that the tail is not even examined.
  changes[2100]["table"] = "nope";
  const ApiReply reply = push(device_a, changes);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["accepted"], services::PUSH_MAX);
  // The 500 unread changes are not reported as refused; the accepted count is what tells the
  // sender how far the push got.
  EXPECT_EQ(reply.body["rejected"], json::array());
  EXPECT_NE(stored(models::categories(), changes[1999]["row"]["id"]), nullptr);
  EXPECT_EQ(stored(models::categories(), changes[2000]["row"]["id"]), nullptr);
}

// The long texts alone come to 500 × (4000 + 250) = 2,125,000 characters, so the body bound has to
// leave room for more than two million bytes.
TEST_P(SyncPush, AFullBatchOfLongRowsFitsButBodiesBeyondTheBoundsAreRefused) {
  json changes = json::array();
  for (int i = 0; i < 500; ++i) {
    changes.push_back(change(models::documents(), row(models::documents(),
                                                      {{"doc_type", "satis"},
                                                       {"date", "2026-11-08T10:00:00"},
                                                       {"note", std::string(4000, 'n')},
                                                       {"party_name", std::string(250, 'p')}},
                                                      branch_a)));
  }
  const ApiReply full = push(device_a, changes);
  ASSERT_EQ(full.status, 200) << full.body;
  EXPECT_EQ(full.body["accepted"], 500);

  json settings = "iç";
  // Each turn wraps the value in one more object with a list beside it, 20 levels in the end.
  // Settings nested this deeply must be stored and come back equal, so the depth bound tested next
  // may not be set too low.
  for (int i = 0; i < 20; ++i) settings = json({{"k", settings}, {"l", json::array({1})}});
  const json own = row(models::branches(),
                       {{"id", branch_a},
                        {"name", "A"},
                        {"settings", settings},
                        {"hlc", just_after(stored(models::branches(), branch_a)->text("hlc"))}},
                       branch_a);
  EXPECT_EQ(outcome(device_a, change(models::branches(), own)), "ok");
  EXPECT_EQ(stored(models::branches(), branch_a)->json("settings"), settings);

  std::string deep = "[";
  // The text stays one closing bracket short on purpose: after 70 turns it has 71 opening and 70
  // closing ones, and the line below adds the last together with the brace. The JSON is therefore
  // well formed, and the 422 is about its depth, not its syntax.
  for (int i = 0; i < 70; ++i) deep = "[" + deep + "]";
  deep = R"({"changes": )" + deep + "]}";
  EXPECT_EQ(api->post_text("/api/sync/push", deep, "", device(device_a)).status, 422);
  // Only the headers are sent, announcing one byte more than the limit, and no body follows. The
  // 413 must come from the announced length; a server that waited for the body would run into the
  // ten-second wait.
  RawConnection raw(server->port());
  raw.send("POST /api/sync/push HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Device " + device_a +
           "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(services::PUSH_BODY_LIMIT + 1) + "\r\n\r\n");
  const std::vector<RawReply> refused = raw.replies(1, std::chrono::seconds(10));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].status, 413);
}

TEST_P(SyncPush, OnlyAPairedDeviceThatIsNotRevokedMayPushAndItsCallIsRecorded) {
  // Sends an empty list of changes, so the reply depends on the headers alone.
  const auto refused = [&](const httplib::Headers& headers) {
    return api->post("/api/sync/push", {{"changes", json::array()}}, "", headers);
  };
  EXPECT_EQ(refused({}).body, json({{"detail", "Cihaz jetonu yok"}}));
  // The owner's token is a working one elsewhere, as the revoke call below shows, but a user's
  // Bearer token does not stand in for a device's.
  EXPECT_EQ(refused({{"Authorization", "Bearer " + owner_token}}).status, 401);
  EXPECT_EQ(refused({{"Authorization", "Device yanlis"}}).body,
            json({{"detail", "Cihaz tanınmadı veya iptal edildi"}}));
  // The scheme is accepted in lower case too. The other two headers are what the cloud is expected
  // to note on the device's row.
  const ApiReply lower = refused({{"Authorization", "device " + device_a},
                                  {"x-market-version", "1.5.0"},
                                  {"cf-connecting-ip", "10.1.2.3"}});
  EXPECT_EQ(lower.status, 200) << lower.body;
  db::Session session = db::SessionLocal();
  // Looking the device up by the address just sent already proves that the address was recorded,
  // and gives the id needed to revoke it.
  const db::RowPtr recorded = session.query(models::devices()).where("last_ip", "10.1.2.3").first();
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->text("app_version"), "1.5.0");
  // An exact time can be expected only while the test clock stands still.
  EXPECT_EQ(recorded->text("last_seen"), "2026-11-08T07:00:00.000Z");

  // The token was accepted a moment ago, so the refusals that follow are due to the revocation.
  // The push gets the same text as an unknown token, and pulling is closed to the device as well.
  const ApiReply revoked =
      api->post("/api/org/devices/" + recorded->id() + "/revoke", json::object(), owner_token);
  ASSERT_EQ(revoked.status, 200) << revoked.body;
  EXPECT_EQ(push(device_a, json::array()).body,
            json({{"detail", "Cihaz tanınmadı veya iptal edildi"}}));
  EXPECT_EQ(pull(device_a, 0).status, 401);
}

MARKET_BOTH_DATABASES(SyncPush);

}  // namespace
}  // namespace market::test
