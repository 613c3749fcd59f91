/*
 * Exercises the cloud's pull endpoint: how changes are paged by a cursor, which rows and columns a
 * device receives, how waiting commands are repeated, and whether pulls that race with commits
 * lose rows. Rows get in either through a push made as a device or straight through the database,
 * and the ids that come back are compared with the ids written. The cursor carries the state from
 * one pull to the next: each page gives the value for the following call, until has_more is false.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/sync/cloud_fixture.hpp"
#include "tests/support/rows.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

class SyncPull : public CloudTest {
 protected:
  // The cursor after everything the device can see now.
  std::int64_t caught_up(const std::string& token) {
    std::int64_t cursor = 0;
    // Walks the pages from cursor 0 and returns the last page's cursor. A pull from there yields
    // only rows written later, so a test need not know what its fixture or an earlier case left
    // behind.
    for (;;) {
      const ApiReply page = pull(token, cursor);
      cursor = page.body["cursor"];
      if (!page.body["has_more"].get<bool>()) return cursor;
    }
  }

  json category(int i) const {
    return change(models::categories(),
                  row(models::categories(), {{"name", "K" + std::to_string(i)}}, ""));
  }
  json stock_move(int i) const {
    return change(models::stock_moves(), row(models::stock_moves(),
                                             {{"product_id", "p"},
                                              {"warehouse_id", "w"},
                                              {"qty", i},
                                              {"kind", "alis"},
                                              {"date", "2026-11-08T10:00:00"}},
                                             branch_a));
  }
  json ledger_entry(const std::string& branch) const {
    return change(models::ledger(), row(models::ledger(),
                                        {{"party_id", "c"},
                                         {"amount", 100},
                                         {"kind", "satis"},
                                         {"date", "2026-11-08T10:00:00"}},
                                        branch));
  }

  // A set drops order and repeats: a comparison shows which ids arrived, not how often or in what
  // sequence.
  static std::set<std::string> ids_of(const json& changes, const std::string& table) {
    std::set<std::string> out;
    for (const json& c : changes) {
      if (c["table"] == table) out.insert(c["row"]["id"].get<std::string>());
    }
    return out;
  }
};

TEST_P(SyncPull, PagesOfFiveHundredInSeqOrderWithAnExactHasMore) {
  struct Case {
    const char* what;
    bool one_table;
  };
  for (const Case c : {Case{"rows of three tables", false}, Case{"rows of one table", true}}) {
    // The second case starts behind the 1,200 rows of the first; from cursor 0 its first page
    // would hold those instead.
    const std::int64_t start = caught_up(device_a);
    json changes = json::array();
    for (int i = 0; i < 1200; ++i) {
      // In the mixed case the remainder picks the table: 0 a category, 1 a stock movement, 2 a
      // ledger entry. Neighbouring rows then lie in different tables, so reading one table after
      // the other without merging by seq would break the order checked below.
      if (c.one_table || i % 3 == 0) {
        changes.push_back(category(i));
      } else {
        changes.push_back(i % 3 == 1 ? stock_move(i) : ledger_entry(branch_a));
      }
    }
    const ApiReply pushed = push(device_a, changes);
    ASSERT_EQ(pushed.body["accepted"], 1200) << pushed.body;
    // All 1,200 arrive in the order they were written.
    json received = json::array();
    std::int64_t cursor = start;
    // 1,200 rows make pages of 500, 500 and 200. The short last page must already say that nothing
    // more follows, without an extra empty pull.
    for (const auto& [size, more] : {std::pair{500u, true}, {500u, true}, {200u, false}}) {
      const ApiReply page = pull(device_a, cursor);
      ASSERT_EQ(page.body["changes"].size(), size) << c.what;
      EXPECT_EQ(page.body["has_more"], more) << c.what;
      for (const json& change : page.body["changes"]) received.push_back(change);
      cursor = page.body["cursor"];
    }
    ASSERT_EQ(received.size(), 1200u);
    for (std::size_t i = 0; i < received.size(); ++i) {
      ASSERT_EQ(received[i]["row"]["id"], changes[i]["row"]["id"]) << c.what << " at " << i;
    }
    // A cursor beyond the last row comes back unchanged with an empty page; it is not pulled back
    // to the newest seq.
    const ApiReply end = pull(device_a, cursor + 1000);
    EXPECT_EQ(end.body["changes"], json::array());
    EXPECT_EQ(end.body["cursor"], cursor + 1000);
    EXPECT_EQ(end.body["has_more"], false);
  }
  EXPECT_EQ(api->get("/api/sync/pull?cursor=abc", "", device(device_a)).status, 422);
}

TEST_P(SyncPull, EachDeviceSeesItsBranchAndTheSharedTablesButNoSecretsOrOtherBusinesses) {
  const json theirs_doc = change(
      models::documents(),
      row(models::documents(), {{"doc_type", "satis"}, {"date", "2026-11-08T10:00:00"}}, branch_b));
  const json theirs_ledger = ledger_entry(branch_b);
  const json theirs_cheque =
      change(models::checks(),
             row(models::checks(),
                 {{"amount", 100}, {"due_date", "2026-12-01"}, {"date", "2026-11-08T10:00:00"}},
                 branch_b));
  // Device B has to push these itself, as a device is refused when it creates such rows for
  // another branch.
  ASSERT_EQ(push(device_b, {theirs_doc, theirs_ledger, theirs_cheque}).body["accepted"], 3);
  // This entry has an organisation but no branch, so it belongs to neither device's view.
  const std::string support_entry =
      insert_row(models::audit_log(), {{"org_id", org}, {"action", "destek.dosya"}});
  insert_row(models::products(), {{"org_id", other_org}, {"name", "Komşunun"}});

  const json seen = pull_all(device_a);
  // Of branch B's three rows the document stays hidden from device A, while the ledger entry and
  // the cheque are shared across the organisation.
  EXPECT_TRUE(ids_of(seen, "documents").empty());
  EXPECT_EQ(ids_of(seen, "ledger"), std::set<std::string>{theirs_ledger["row"]["id"]});
  EXPECT_EQ(ids_of(seen, "checks"), std::set<std::string>{theirs_cheque["row"]["id"]});
  EXPECT_EQ(ids_of(seen, "branches"), (std::set<std::string>{branch_a, branch_b}));
  EXPECT_EQ(ids_of(pull_all(device_b), "documents"),
            std::set<std::string>{theirs_doc["row"]["id"]});
  for (const std::string& token : {device_a, device_b}) {
    for (const json& c : pull_all(token)) {
      EXPECT_FALSE(c["row"].contains("seq")) << c;
      EXPECT_FALSE(c["row"].contains("password_hash")) << c;
      EXPECT_EQ(c["row"]["org_id"], org) << c;
      EXPECT_NE(c["row"]["id"], support_entry) << "a row of no branch reaches no device";
    }
  }
  const json owner = [&] {
    for (const json& c : seen) {
      if (c["row"]["id"] == owner_id) return c["row"];
    }
    return json();
  }();
  EXPECT_EQ(owner["email"], "ayse@example.com");
  // The stored owner does have a hash, so its absence from the pulled rows means that it was held
  // back, not that there was none to send.
  EXPECT_FALSE(stored(models::users(), owner_id)->text("password_hash").empty());
  EXPECT_TRUE(ids_of(pull_all(other_device), "ledger").empty());
}

TEST_P(SyncPull, AWaitingCommandIsRepeatedInEveryPullUntilItIsDone) {
  db::Session session = db::SessionLocal();
  const std::string device_a_id = [&] {
    const ApiReply page = pull(device_a, 0);
    (void)page;
    return session.query(models::devices())
        .where("branch_id", branch_a)
        .where("revoked", false)
        .order_by("created_at")
        .first()
        ->id();
  }();
  // Starting at minute 10 keeps two digits throughout, from 06:10 to 06:34, so the times sort
  // correctly as text as well.
  for (int i = 0; i < 25; ++i) {
    insert_row(models::device_commands(),
               {{"org_id", org},
                {"device_id", device_a_id},
                {"type", "bilgi"},
                {"payload", {{"n", i}}},
                {"created_at", "2026-11-08T06:" + std::to_string(10 + i) + ":00.000Z"}});
  }
  // This finished command is older than all the waiting ones. If its status were ignored, it would
  // take the first place in the list.
  insert_row(models::device_commands(), {{"org_id", org},
                                         {"device_id", device_a_id},
                                         {"type", "eski"},
                                         {"status", "tamam"},
                                         {"created_at", "2026-11-08T05:00:00.000Z"}});
  // Both rounds pull from cursor 0 and must get the same 20 oldest of the 25 commands, n from 0 to
  // 19: handing a command out does not use it up.
  for (int round = 0; round < 2; ++round) {
    const json commands = pull(device_a, 0).body["commands"];
    ASSERT_EQ(commands.size(), 20u);
    EXPECT_EQ(commands[0]["type"], "bilgi");
    EXPECT_EQ(commands[0]["payload"], json({{"n", 0}}));
    EXPECT_EQ(commands[19]["payload"], json({{"n", 19}}));
  }
  EXPECT_EQ(pull(device_b, 0).body["commands"], json::array());
}

// A sale commits its document and then its audit entry with the next seq; a page read table
// by table in several snapshots could see the audit entry without the document and move its
// cursor past the document for ever.
TEST_P(SyncPull, NoRowIsSkippedWhileSalesCommitDuringThePulls) {
  std::int64_t cursor = caught_up(device_a);
  std::atomic<bool> done = false;
  // Only the seller thread touches this list until it is joined, so it needs no lock; `done` is
  // read while the thread runs and is therefore atomic.
  std::vector<std::string> written;
  std::thread seller([&] {
    for (int i = 0; i < 200; ++i) {
      db::Session session = db::SessionLocal();
      db::RowPtr doc = db::Row::create(models::documents());
      doc->set("org_id", org);
      doc->set("branch_id", branch_a);
      doc->set("doc_type", "satis");
      doc->set("date", "2026-11-08T10:00:00");
      db::RowPtr audit = db::Row::create(models::audit_log());
      audit->set("org_id", org);
      audit->set("branch_id", branch_a);
      audit->set("action", "satis");
      session.add(doc);
      session.add(audit);
      session.commit();
      // Ids are noted after the commit, so the list names only rows that a pull must be able to
      // find.
      written.push_back(doc->id());
      written.push_back(audit->id());
    }
    done = true;
  });
  // A row delivered twice counts once; the test looks for lost rows, not for repeated ones.
  std::set<std::string> received;
  const auto take = [&] {
    const ApiReply page = pull(device_a, cursor);
    EXPECT_EQ(page.status, 200) << page.body;
    for (const json& c : page.body["changes"]) received.insert(c["row"]["id"].get<std::string>());
    cursor = page.body["cursor"];
    return page.body["has_more"].get<bool>();
  };
  while (!done) take();
  // The last pull of the loop may have begun before the final commit, so the rest is fetched once
  // the seller has ended. At least one more pull is made, and more while has_more is true.
  seller.join();
  while (take()) {
  }
  std::size_t missing = 0;
  // An id counted here was passed over: the cursor had moved beyond its seq before the row could
  // be seen.
  for (const std::string& id : written) missing += received.contains(id) ? 0 : 1;
  EXPECT_EQ(missing, 0u) << "of " << written.size() << " rows written during the pulls";
}

MARKET_BOTH_DATABASES(SyncPull);

}  // namespace
}  // namespace market::test
