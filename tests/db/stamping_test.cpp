/*
 * Checks how saving new and changed rows gives them a clock text (`hlc`), a time (`updated_at`)
 * and a sequence number (`seq`), on the local and the cloud database. The fixture fixes the wall
 * clock at T, and a test moves time by installing another clock. Helpers add rows to an open
 * session, and the stamps are there to read once it has flushed or committed. Tests that expect
 * exact numbers set the counter first; several read the result back through a second session. The
 * locking tests keep one cloud transaction open while other threads try to write.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "market/core/time/hlc.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/kv.hpp"
#include "market/db/local_clock.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/session.hpp"
#include "tests/support/databases.hpp"

namespace market::db {
namespace {

using models::documents;
using models::products;
using models::stock_moves;

constexpr std::int64_t T = 1'767'000'000'000;  // late December 2025
constexpr std::int64_t HOUR_MS = 3'600'000;

class StampingTest : public test::DatabaseTest {
 protected:
  void SetUp() override {
    test::DatabaseTest::SetUp();
    // With time standing still, `updated_at` can be compared exactly, and rows stamped in the same
    // millisecond still need distinct `hlc` values.
    core::set_wall_clock([] { return T; });
  }

  // Sets the last number handed out, so the next row gets `value` + 1. On PostgreSQL the
  // two-argument setval marks the value as already used, which matches the table-based counter.
  void set_counter(Database& db, std::int64_t value) {
    Session s(db);
    if (postgres()) {
      s.execute("SELECT setval('market_sync_seq', ?)", {Value(value)});
    } else {
      s.execute("UPDATE \"seq_counter\" SET \"value\" = ?", {Value(value)});
    }
    s.commit();
  }

  // Reads the last number without drawing a new one, so a test can call it before and after a save
  // and compare.
  std::int64_t counter(Database& db) {
    Session s(db);
    return s
        .scalar(postgres() ? "SELECT last_value FROM market_sync_seq"
                           : "SELECT \"value\" FROM \"seq_counter\" WHERE \"name\" = 'main'")
        .as_int();
  }

  // The row is added but not saved: the caller flushes or commits `s`, and reads the stamps from
  // the returned pointer afterwards.
  static RowPtr product(Session& s, const std::string& org_id = "o1") {
    RowPtr p = s.add(Row::create(products()));
    p->set("name", "Un");
    p->set("org_id", org_id);
    return p;
  }

  static RowPtr document(Session& s) {
    RowPtr d = s.add(Row::create(documents()));
    d->set("doc_type", "satis");
    d->set("date", "2025-12-29T11:00:00");
    d->set("org_id", "o1");
    return d;
  }

  static RowPtr move(Session& s) {
    RowPtr m = s.add(Row::create(stock_moves()));
    m->set("product_id", "p1");
    m->set("warehouse_id", "w1");
    m->set("qty", -1000);
    m->set("kind", "satis");
    m->set("date", "2025-12-29T11:00:00");
    m->set("org_id", "o1");
    return m;
  }

  // A product committed earlier, as `db` stored it.
  std::string stored_product(Database& db) {
    // This session ends here, so a test that fetches the id in its own session loads the row from
    // the database.
    Session s(db);
    RowPtr p = product(s);
    s.commit();
    return p->id();
  }
};

TEST_P(StampingTest, NewRowsOfOneFlushTakeTheNextNumbersInAddOrder) {
  // The loop variable hides the fixture's `cloud()`, hence `this->cloud()` below.
  for (bool cloud : {false, true}) {
    Database& db = cloud ? this->cloud() : local();
    set_counter(db, 41);
    Session s(db);
    // Elements of a braced list are evaluated left to right, so the add order is fixed: product,
    // document, move. With the counter at 41 they get 42, 43 and 44.
    RowPtr rows[] = {product(s), document(s), move(s)};
    s.commit();
    EXPECT_EQ(rows[0]->integer("seq"), 42);
    EXPECT_EQ(rows[1]->integer("seq"), 43);
    EXPECT_EQ(rows[2]->integer("seq"), 44);
    EXPECT_EQ(counter(db), 44);
    for (const RowPtr& row : rows) EXPECT_EQ(row->text("updated_at"), core::iso_utc(T));
    // The clock did not move between the rows, so the order must come from the part of `hlc` that
    // tells apart values of one millisecond.
    EXPECT_LT(rows[0]->text("hlc"), rows[1]->text("hlc"));
    EXPECT_LT(rows[1]->text("hlc"), rows[2]->text("hlc"));

    // A second session shows what was stored, not just what the saved objects hold in memory.
    Session fresh(db);
    RowPtr stored = fresh.get(documents(), rows[1]->id());
    EXPECT_EQ(stored->integer("seq"), 43);
    EXPECT_EQ(stored->text("hlc"), rows[1]->text("hlc"));
  }
}

TEST_P(StampingTest, AnUnchangedSaveStampsNothing) {
  const std::string id = stored_product(local());
  const std::int64_t before = counter(local());
  Session s(local());
  RowPtr p = s.get(products(), id);
  const Json stamps = {p->text("hlc"), p->text("updated_at"), p->integer("seq")};
  // An hour later, a mistaken new stamp would show in `updated_at` too.
  core::set_wall_clock([] { return T + HOUR_MS; });
  // Neither assignment is a net change: one sets the value already there, the other changes the
  // name and puts it back. Being set is therefore not enough to count as changed; the value must
  // differ from the loaded one.
  p->set("sale_price", p->integer("sale_price"));
  p->set("name", "Bulgur");
  p->set("name", "Un");
  s.commit();
  Session fresh(local());
  RowPtr stored = fresh.get(products(), id);
  EXPECT_EQ(Json({stored->text("hlc"), stored->text("updated_at"), stored->integer("seq")}),
            stamps);
  EXPECT_EQ(counter(local()), before);
}

TEST_P(StampingTest, AChangedRowIsStampedAgain) {
  const std::string id = stored_product(local());
  Session s(local());
  RowPtr p = s.get(products(), id);
  const std::string old_hlc = p->text("hlc");
  const std::int64_t old_seq = p->integer("seq");
  core::set_wall_clock([] { return T + HOUR_MS; });
  p->set("sale_price", 990);
  s.commit();
  EXPECT_GT(p->text("hlc"), old_hlc);
  EXPECT_EQ(p->text("updated_at"), core::iso_utc(T + HOUR_MS));
  // Exactly one more, because nothing else draws a number between the two saves.
  EXPECT_EQ(p->integer("seq"), old_seq + 1);
}

TEST_P(StampingTest, ARowsClockValueOnlyGrowsEvenWhenItCameFromAFasterClock) {
  // Another computer whose clock runs an hour ahead changed the row last.
  const std::string ahead = core::hlc::fmt(T + HOUR_MS, 7, "h1234567");
  const std::string id = stored_product(local());
  {
    Session s(local());
    // Under this flag the save keeps the `hlc` given here. The inner block ends the flag and the
    // session before the ordinary change below.
    ScopedFlag applying(s, "sync_apply");
    s.get(products(), id)->set("hlc", ahead);
    s.commit();
  }
  Session s(local());
  RowPtr p = s.get(products(), id);
  p->set("sale_price", 5);
  s.commit();
  // The wall clock still reads T, an hour behind the stored value, so a stamp built from the clock
  // alone would sort before it. The texts compare in time order.
  EXPECT_GT(p->text("hlc"), ahead);
}

struct ApplyCase {
  const char* what;
  bool cloud;
  bool applying;
  bool existing;
  bool keeps_clock;  // hlc and updated_at stay as the row brought them
  bool numbered;     // gets the next sequence number (else 0)
};

TEST_P(StampingTest, StampsFollowTheModeAndWhetherRowsAreAppliedFromSync) {
  const ApplyCase cases[] = {
      {"a write on the shop computer", false, false, false, false, true},
      {"a change on the shop computer", false, false, true, false, true},
      {"a row inserted from a pull", false, true, false, true, false},
      {"a row changed by a pull", false, true, true, true, false},
      {"a write on the cloud", true, false, false, false, true},
      {"a row inserted from a push", true, true, false, true, true},
      {"a row changed by a push", true, true, true, true, true},
  };
  const std::string remote_hlc = core::hlc::fmt(T - HOUR_MS, 3, "h7654321");
  const std::string remote_time = core::iso_utc(T - HOUR_MS);
  for (const ApplyCase& c : cases) {
    Database& db = c.cloud ? cloud() : local();
    // Must come before `set_counter`: saving this product draws a number of its own, which would
    // otherwise shift the expected 501.
    const std::string id = c.existing ? stored_product(db) : std::string();
    set_counter(db, 500);
    Session s(db);
    // Optional, so the flag is raised in the applying cases alone. Declared after `s`, it is
    // destroyed before the session it refers to.
    std::optional<ScopedFlag> applying;
    if (c.applying) applying.emplace(s, "sync_apply");
    RowPtr row = c.existing ? s.get(products(), id) : product(s);
    row->set("hlc", remote_hlc);
    row->set("updated_at", remote_time);
    row->set("sale_price", 77);
    s.commit();
    Session fresh(db);
    RowPtr stored = fresh.get(products(), row->id());
    // Both values were set by hand above. An ordinary write replaces them with its own, while an
    // applied row keeps them.
    EXPECT_EQ(stored->text("hlc") == remote_hlc, c.keeps_clock) << c.what;
    EXPECT_EQ(stored->text("updated_at") == remote_time, c.keeps_clock) << c.what;
    // For a row changed by a pull, 0 also means that the number it got when first stored is
    // cleared.
    EXPECT_EQ(stored->integer("seq"), c.numbered ? 501 : 0) << c.what;
    EXPECT_EQ(counter(db), c.numbered ? 501 : 500) << c.what;
  }
}

TEST_P(StampingTest, APulledRowChangedLaterIsNumberedForPush) {
  std::string id;
  {
    Session s(local());
    ScopedFlag applying(s, "sync_apply");
    RowPtr pulled = product(s);
    // The row arrives with its own clock value and ends with `seq` 0, the state the second half
    // starts from.
    pulled->set("hlc", core::hlc::fmt(T - HOUR_MS, 0, "h7654321"));
    s.commit();
    ASSERT_EQ(pulled->integer("seq"), 0);
    id = pulled->id();
  }
  set_counter(local(), 9);
  Session s(local());
  RowPtr p = s.get(products(), id);
  // Deletion is an ordinary column change here, so it draws the next number: 9 becomes 10.
  p->set("deleted", true);
  s.commit();
  EXPECT_EQ(p->integer("seq"), 10);
}

TEST_P(StampingTest, ServiceTablesAreWrittenWithoutStamps) {
  const std::int64_t before = counter(local());
  Session s(local());
  RowPtr org = s.add(Row::create(models::organizations()));
  org->set("name", "Yıldız Tarım");
  s.commit();
  EXPECT_EQ(counter(local()), before);
  Session fresh(local());
  EXPECT_EQ(fresh.get(models::organizations(), org->id())->text("name"), "Yıldız Tarım");
}

TEST_P(StampingTest, LocalWritesKeepTheClockHighWaterMarkAndCloudWritesDoNot) {
  for (bool cloud : {false, true}) {
    Database& db = cloud ? this->cloud() : local();
    {
      Session s(db);
      // Clears what earlier writes left, so the value read at the end comes from this save.
      kv_set(s, HLC_LAST_KEY, "");
      s.commit();
    }
    Session s(db);
    product(s);
    // Two rows in one save show that the mark is the last `hlc`, not the first.
    RowPtr last = product(s);
    s.commit();
    Session fresh(db);
    EXPECT_EQ(kv_get(fresh, HLC_LAST_KEY), cloud ? "" : last->text("hlc"));
  }
}

TEST_P(StampingTest, TwoCloudWritersOfOneOrganisationCommitInSequenceOrder) {
  std::atomic<bool> second_done = false;
  std::future<std::int64_t> second;  // declared first: a failing check must not wait on it
  Session first(cloud());
  RowPtr a = product(first, "o1");
  // Flushing without a commit gives `a` its number and keeps the transaction open, which is what
  // the second writer has to wait for.
  first.flush();

  second = std::async(std::launch::async, [&] {
    Session s(cloud());
    RowPtr b = product(s, "o1");
    s.commit();
    second_done = true;
    return b->integer("seq");
  });
  // Waits until the other thread is really blocked; checking `second_done` right away could pass
  // merely because the thread had not started.
  ASSERT_TRUE(wait_for_lock_waiters(1));
  EXPECT_FALSE(second_done);
  first.commit();
  EXPECT_GT(second.get(), a->integer("seq"));
}

TEST_P(StampingTest, ACloudFlushLocksEveryOrganisationOfItsRows) {
  std::atomic<int> done = 0;
  std::future<std::int64_t> o1, o2;  // declared first: a failing check must not wait on them
  Session first(cloud());
  product(first, "o2");
  // Added after the o2 row, so it holds the higher number of the two, and both later writers can
  // be compared with it.
  RowPtr in_o1 = product(first, "o1");
  first.flush();

  auto write_for = [&](const char* org_id) {
    // `org_id` is captured by value because the parameter is gone once `write_for` returns, while
    // the thread may still be running.
    return std::async(std::launch::async, [&, org_id] {
      Session s(cloud());
      RowPtr row = product(s, org_id);
      s.commit();
      ++done;
      return row->integer("seq");
    });
  };
  o1 = write_for("o1");
  o2 = write_for("o2");
  ASSERT_TRUE(wait_for_lock_waiters(2));
  EXPECT_EQ(done, 0);
  first.commit();
  EXPECT_GT(o1.get(), in_o1->integer("seq"));
  EXPECT_GT(o2.get(), in_o1->integer("seq"));
}

TEST_P(StampingTest, TheOrganisationLockLastsUntilTheTransactionEnds) {
  Session s(cloud());
  lock_org(s, "o1");
  // The flag is raised on PostgreSQL alone; on the other database `lock_org` leaves it down.
  EXPECT_EQ(s.flag("org_locked"), postgres());
  s.commit();
  EXPECT_FALSE(s.flag("org_locked"));
  lock_org(s, "o1");
  s.rollback();
  EXPECT_FALSE(s.flag("org_locked"));
  // Released: another session takes it at once.
  Session other(cloud());
  lock_org(other, "o1");
  other.commit();
}

TEST_P(StampingTest, NextSeqReservesNNumbersAndReturnsTheLast) {
  set_counter(local(), 100);
  Session s(local());
  // Reserves 101 to 105 and returns 105. The refused request for 0 below uses up nothing, so the
  // counter ends at 106.
  EXPECT_EQ(next_seq(s, 5), 105);
  EXPECT_EQ(next_seq(s), 106);
  EXPECT_THROW(next_seq(s, 0), std::invalid_argument);
  s.commit();
  EXPECT_EQ(counter(local()), 106);
}

// TEST_P bodies do not run until they are instantiated; `postgres()` tells them which database
// they are running on.
MARKET_BOTH_DATABASES(StampingTest);

}  // namespace
}  // namespace market::db
