/*
 * Describes what a Session promises to the code that uses it. Rows are queued with add(), written
 * by flush() or commit(), and dropped by rollback() or by closing the session without a commit.
 * Within one session a database row is one shared object that remembers its unsaved changes. The
 * tests follow this through failures, competing sessions and snapshots, and also cover the Query
 * builder and raw statements, which see only what has been flushed. Most results are checked from
 * a second session, because that one sees committed data alone.
 */
#include "market/db/session.hpp"

#include <gtest/gtest.h>

#include "market/core/errors.hpp"
#include "market/db/error.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/sql.hpp"
#include "tests/support/databases.hpp"

namespace market::db {
namespace {

using models::products;
using models::stock_moves;

class SessionTest : public test::DatabaseTest {
 protected:
  RowPtr new_product(Session& s, const std::string& name, std::int64_t price = 100) {
    // The row is queued first and filled afterwards; its values are read when the session flushes,
    // so the caller may still change what is returned.
    RowPtr p = s.add(Row::create(products()));
    p->set("name", name);
    p->set("org_id", "o1");
    p->set("sale_price", price);
    return p;
  }

  // A product committed by a session of its own; returns its id.
  std::string saved_product(const std::string& name, std::int64_t price) {
    Session s(local());
    // The id exists before anything is written, so it can be taken ahead of the commit.
    const std::string id = new_product(s, name, price)->id();
    s.commit();
    return id;
  }

  std::int64_t count_products() {
    // A session of its own counts committed rows only, not what another open session has merely
    // flushed.
    Session s(local());
    return s.query(products()).count();
  }
};

TEST_P(SessionTest, AWritingSessionReadsOnTheWriterOnlyWhileTheTurnIsFree) {
  if (postgres()) GTEST_SKIP() << "PostgreSQL has no single writer";
  const std::string milk = saved_product("Süt", 100);
  {
    Session seller(local());
    seller.read_on_writer_when_idle();
    EXPECT_EQ(seller.get(products(), milk)->text("name"), "Süt");
    // Its first read took the turn: no other writer starts before the sale ends.
    EXPECT_EQ(local().write_lease_if_idle(), nullptr);
    new_product(seller, "Ekmek");
    seller.commit();
  }
  // The commit gave the turn back, so the same call now gets a lease.
  EXPECT_NE(local().write_lease_if_idle(), nullptr);
  {
    Session writer(local());
    new_product(writer, "Peynir");
    // The flush takes the writer's turn and keeps it until the commit.
    writer.flush();
    // The turn is taken: the read goes to a reading connection at once rather than waiting.
    Session seller(local());
    seller.read_on_writer_when_idle();
    EXPECT_EQ(seller.get(products(), milk)->text("name"), "Süt");
    // Must come before the seller writes: both sessions run on this thread, so a seller waiting
    // for the turn would wait for a commit that could no longer happen.
    writer.commit();
    new_product(seller, "Ayran");
    seller.commit();
  }
  // Süt, Ekmek, Peynir and Ayran.
  EXPECT_EQ(count_products(), 4);
}

TEST_P(SessionTest, ARowReadTwiceIsOneObject) {
  const std::string id = saved_product("Un", 100);
  Session s(local());
  RowPtr first = s.get(products(), id);
  ASSERT_NE(first, nullptr);
  // Pointers are compared here, not values. With two objects for one row, changes made through one
  // would be missing from the other.
  EXPECT_EQ(s.get(products(), id), first);
  EXPECT_EQ(s.query(products()).where("name", "Un").first(), first);

  // A new session knows no rows yet, so this shows that duplicates within a single result are
  // joined too.
  Session fresh(local());
  const std::vector<RowPtr> twice =
      fresh.load(products(), select_sql(products()) + " UNION ALL " + select_sql(products()));
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0], twice[1]);
}

TEST_P(SessionTest, ALaterReadKeepsTheUnsavedChangesOfALoadedRow) {
  const std::string id = saved_product("Un", 100);
  Session s(local());
  RowPtr p = s.get(products(), id);
  p->set("sale_price", 150);
  // The database still holds 100. Overwriting the loaded row with it would silently discard the
  // change.
  RowPtr again = s.query(products()).all().at(0);
  EXPECT_EQ(again->integer("sale_price"), 150);
}

TEST_P(SessionTest, QueriesSeeNewRowsOnlyAfterAFlush) {
  Session s(local());
  new_product(s, "Un");
  // Queries do not flush by themselves, so code that needs its own new rows in a result has to
  // call flush() first.
  EXPECT_EQ(s.query(products()).count(), 0);
  EXPECT_EQ(s.query(products()).all().size(), 0u);
  s.flush();
  EXPECT_EQ(s.query(products()).count(), 1);
}

TEST_P(SessionTest, ALargeImportIsWrittenWhole) {
  // More values than one statement may bind: the rows go out in several batches.
  const int count = 1500;
  Session s(local());
  std::vector<RowPtr> rows;
  for (int i = 0; i < count; ++i) rows.push_back(new_product(s, "Ürün " + std::to_string(i), i));
  s.commit();
  Session check(local());
  EXPECT_EQ(check.query(products()).count(), count);
  // The prices are 0 to 1499, so the sum is 1500 * 1499 / 2 = 1,124,250. A row lost or written
  // twice where two batches meet would change it.
  EXPECT_EQ(check.scalar("SELECT sum(\"sale_price\") FROM \"products\"").as_int(),
            count * (count - 1) / 2);
  // Numbers are given in the order of adding, without gaps from one batch to the next: 1499 apart
  // from first to last.
  EXPECT_EQ(rows.back()->integer("seq") - rows.front()->integer("seq"), count - 1);
  EXPECT_EQ(check.get(products(), rows[1234]->id())->text("name"), "Ürün 1234");
}

TEST_P(SessionTest, WhatIsNotCommittedIsRolledBackWhenTheSessionCloses) {
  {
    Session s(local());
    // Flushed, so the row did reach the database; closing the session has to undo it there.
    new_product(s, "Un");
    s.flush();
  }
  EXPECT_EQ(count_products(), 0);
}

TEST_P(SessionTest, RowsKeepTheirValuesAfterCommit) {
  Session s(local());
  RowPtr p = new_product(s, "Un", 250);
  s.commit();
  EXPECT_EQ(p->integer("sale_price"), 250);
  EXPECT_FALSE(p->text("hlc").empty());
  // No longer new, so the next commit must update the stored row and not insert it again.
  EXPECT_FALSE(p->is_new());
  // The session goes on with a new transaction.
  p->set("sale_price", 300);
  s.commit();
  Session other(local());
  EXPECT_EQ(other.get(products(), p->id())->integer("sale_price"), 300);
}

TEST_P(SessionTest, RollbackForgetsQueuedRowsSoTheyCanBeAddedAgain) {
  Session s(local());
  RowPtr p = new_product(s, "Un");
  s.rollback();
  // Nothing is queued any more, so this commit writes no product. The row object itself keeps its
  // values and can be queued again.
  s.commit();
  EXPECT_EQ(count_products(), 0);
  s.add(p);
  s.commit();
  EXPECT_EQ(count_products(), 1);
}

TEST_P(SessionTest, AFailedFlushLeavesNothingToCommit) {
  Session s(local());
  new_product(s, "Un");
  s.flush();
  s.add(Row::create(products()));  // no name, no organisation
  // The failure takes the whole transaction with it, including the row flushed earlier. The next
  // commit then succeeds but has nothing to store.
  EXPECT_THROW(s.commit(), DbError);
  s.commit();
  EXPECT_EQ(count_products(), 0);
}

// The caller swallowed a statement's failure and commits. PostgreSQL has given up the whole
// transaction by then; SQLite undoes the failed statement alone, unless the statement's own
// conflict clause ended the transaction.
TEST_P(SessionTest, ACommitAfterAFailedStatementStoresAllItReportsOrFails) {
  struct Case {
    const char* failing;
    bool transaction_lost;
  };
  std::vector<Case> cases = {
      {"INSERT INTO \"kv\" (\"key\", \"value\") VALUES ('a', '2')", postgres()}};
  if (!postgres()) {
    cases.push_back(
        {"INSERT OR ROLLBACK INTO \"kv\" (\"key\", \"value\") VALUES ('a', '2')", true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    Session s(local());
    // The cases share one table, and the previous one leaves rows behind, so each starts by
    // emptying it.
    s.execute("DELETE FROM \"kv\"");
    s.commit();
    s.execute("INSERT INTO \"kv\" (\"key\", \"value\") VALUES ('a', '1')");
    s.execute("INSERT INTO \"kv\" (\"key\", \"value\") VALUES ('b', '1')");
    EXPECT_THROW(s.execute(c.failing), DbError);
    if (c.transaction_lost) {
      // PostgreSQL answers COMMIT in a failed transaction with a rollback and no error. The
      // session has to notice this and throw, or the caller would believe that the two rows were
      // stored.
      EXPECT_THROW(s.commit(), DbError);
    } else {
      EXPECT_NO_THROW(s.commit());
    }
    EXPECT_EQ(Session(local()).scalar("SELECT count(*) FROM \"kv\"").as_int(),
              c.transaction_lost ? 0 : 2);
    // The session goes on with a new transaction.
    s.execute("INSERT INTO \"kv\" (\"key\", \"value\") VALUES ('c', '1')");
    s.commit();
    EXPECT_EQ(Session(local()).scalar("SELECT count(*) FROM \"kv\" WHERE \"key\" = 'c'").as_int(),
              1);
  }
}

TEST_P(SessionTest, TwoSessionsChangingDifferentColumnsKeepBothChanges) {
  const std::string id = saved_product("Un", 100);
  Session a(local());
  Session b(local());
  // Both sessions load the row before either saves it, so b still holds the old name when it
  // commits. The update must therefore carry changed columns only; writing the whole row would put
  // "Un" back.
  RowPtr in_a = a.get(products(), id);
  RowPtr in_b = b.get(products(), id);
  in_a->set("name", "Un 5 kg");
  a.commit();
  in_b->set("sale_price", 120);
  b.commit();
  Session check(local());
  RowPtr p = check.get(products(), id);
  EXPECT_EQ(p->text("name"), "Un 5 kg");
  EXPECT_EQ(p->integer("sale_price"), 120);
}

TEST_P(SessionTest, UpdatingARowThatVanishedFails) {
  const std::string id = saved_product("Un", 100);
  Session s(local());
  RowPtr p = s.get(products(), id);
  // Ends the reading transaction before the other session deletes the row. The loaded object stays
  // usable.
  s.commit();
  {
    Session other(local());
    other.execute("DELETE FROM \"products\" WHERE \"id\" = ?", {Value(id)});
    other.commit();
  }
  p->set("sale_price", 1);
  // The update matches no row, which the database does not treat as an error. The session has to
  // raise it, or the change would be lost unnoticed.
  EXPECT_THROW(s.commit(), DbError);
}

TEST_P(SessionTest, ARowBelongsToOneSessionAtATime) {
  Session a(local());
  RowPtr queued = new_product(a, "Un");
  Session b(local());
  EXPECT_THROW(b.add(queued), std::logic_error);
  a.commit();
  // A commit does not release the row: it stays with the session that saved it, which may add it
  // again without effect or error.
  EXPECT_THROW(b.add(queued), std::logic_error);
  EXPECT_NO_THROW(a.add(queued));

  RowPtr left_behind;
  {
    Session c(local());
    left_behind = new_product(c, "Şeker");
  }  // closed without commit: the row is free again
  b.add(left_behind);
  b.commit();
  EXPECT_EQ(count_products(), 2);
}

TEST_P(SessionTest, DbSessionCommitsAtTheEndOrRollsBackAndPassesTheFailureOn) {
  use_as_process_database();

  // The session commits after the function returns, and db_session() passes the result on.
  const std::string id = db_session([&](Session& s) { return new_product(s, "Un")->id(); });
  EXPECT_THROW(db_session([&](Session& s) {
                 new_product(s, "Şeker");
                 // The flush sends the row to the database, so the count of 1 below proves a
                 // rollback and not just a dropped queue.
                 s.flush();
                 throw core::BizError("Stok yetersiz");
               }),
               core::BizError);
  {
    Session s = get_db();
    EXPECT_NE(s.get(products(), id), nullptr);
    EXPECT_EQ(s.query(products()).count(), 1);
  }
}

struct Filter {
  const char* what;
  // Changes the query it is given in place, so each case needs a query of its own.
  std::function<void(Query&)> apply;
  std::vector<std::string> names;  // expected, in the query's order
};

TEST_P(SessionTest, QueriesFilterOrderAndLimitByTheDeclaration) {
  {
    Session s(local());
    new_product(s, "Ayran", 1500)->set("barcode", "8690000000011");
    new_product(s, "ayva", 4000);
    new_product(s, "Bulgur 50%", 3000)->set("category_id", "c1");
    new_product(s, "Bulgur 500", 2900)->set("category_id", "c2");
    new_product(s, "O'Brien \"x\"", 10)->set("active", false);
    s.commit();
  }
  // Prices in ascending order are 10, 1500, 2900, 3000 and 4000, so limit 2 with offset 1 gives
  // 1500 and 2900, and offset 3 gives the last two. SQLite has no OFFSET without a LIMIT, which is
  // why an offset alone is a case. The null case also asks for active rows because the inactive
  // product has no category either. With "50%" as a raw LIKE pattern, "Bulgur 500" would match as
  // well.
  const Filter filters[] = {
      {"equality", [](Query& q) { q.where("sale_price", 4000); }, {"ayva"}},
      {"order",
       [](Query& q) { q.where("sale_price", Cmp::ge, 2900).order_by("sale_price", Order::desc); },
       {"ayva", "Bulgur 50%", "Bulgur 500"}},
      {"quotes are bound", [](Query& q) { q.where("name", "O'Brien \"x\""); }, {"O'Brien \"x\""}},
      {"boolean", [](Query& q) { q.where("active", false); }, {"O'Brien \"x\""}},
      {"null",
       [](Query& q) { q.where("category_id", nullptr).where("active", true).order_by("name"); },
       {"Ayran", "ayva"}},
      {"not null",
       [](Query& q) { q.where("category_id", Cmp::ne, nullptr).order_by("name"); },
       {"Bulgur 50%", "Bulgur 500"}},
      {"in",
       [](Query& q) {
         // "c9" belongs to no product; values without a match are simply ignored.
         q.where_in("category_id", {"c2", "c9"});
       },
       {"Bulgur 500"}},
      {"empty in", [](Query& q) { q.where_in("category_id", {}); }, {}},
      {"contains ignores ASCII case",
       [](Query& q) {
         q.where_contains({"name", "barcode"}, "AY").order_by("name");
       },
       {"Ayran", "ayva"}},
      {"contains matches other columns",
       [](Query& q) {
         // Part of Ayran's barcode and of no name, so the match has to come from the second
         // column.
         q.where_contains({"name", "barcode"}, "000001");
       },
       {"Ayran"}},
      {"wildcards match themselves",
       [](Query& q) { q.where_contains({"name"}, "50%"); },
       {"Bulgur 50%"}},
      {"limit and offset",
       [](Query& q) { q.order_by("sale_price").limit(2).offset(1); },
       {"Ayran", "Bulgur 500"}},
      {"offset alone",
       [](Query& q) { q.order_by("sale_price").offset(3); },
       {"Bulgur 50%", "ayva"}},
  };
  Session s(local());
  for (const Filter& f : filters) {
    Query q = s.query(products());
    f.apply(q);
    std::vector<std::string> names;
    for (const RowPtr& row : q.all()) names.push_back(row->text("name"));
    EXPECT_EQ(names, f.names) << f.what;
  }
}

TEST_P(SessionTest, QueriesRefuseUndeclaredColumnsAndUnfitValues) {
  Session s(local());
  // Column names become part of the SQL text and cannot be bound, so only declared ones are
  // accepted. Values are checked against the column's type: text for an integer column raises
  // BizError. Ordering against null is refused because in SQL such a comparison is never true.
  EXPECT_THROW(s.query(products()).where("price", 1), std::invalid_argument);
  EXPECT_THROW(s.query(products()).order_by("name; DROP TABLE products"), std::invalid_argument);
  EXPECT_THROW(s.query(products()).where("sale_price", "1 OR 1=1"), core::BizError);
  EXPECT_THROW(s.query(products()).where("sale_price", Cmp::lt, nullptr), std::invalid_argument);
}

TEST_P(SessionTest, RawAggregatesReturnWholeSums) {
  Session s(local());
  // The sum, 3,499,999,999,993, needs more than 32 bits. PostgreSQL returns sums of 64-bit
  // integers as numeric, which has to come back as a whole number equal to SQLite's.
  const std::int64_t quantities[] = {2'000'000'000'000LL, 1'500'000'000'000LL, -7};
  for (std::int64_t qty : quantities) {
    RowPtr m = s.add(Row::create(stock_moves()));
    m->set("product_id", "p1");
    m->set("warehouse_id", "w1");
    m->set("qty", qty);
    m->set("kind", "alis");
    m->set("date", "2026-01-02T10:00:00");
    m->set("org_id", "o1");
  }
  RowPtr cancelled = s.add(Row::create(stock_moves()));
  cancelled->set("product_id", "p1");
  cancelled->set("warehouse_id", "w1");
  cancelled->set("qty", 5);
  cancelled->set("kind", "satis");
  cancelled->set("date", "2026-01-02T11:00:00");
  cancelled->set("org_id", "o1");
  cancelled->set("deleted", true);
  // Raw statements do not flush either; without this they would find no rows.
  s.flush();
  const Value total = s.scalar(
      "SELECT sum(\"qty\") FROM \"stock_moves\" WHERE \"product_id\" = ? AND \"deleted\" = ?",
      {Value("p1"), Value(false)});
  EXPECT_EQ(total, Value(3'500'000'000'000LL - 7));
  const Value none = s.scalar("SELECT sum(\"qty\") FROM \"stock_moves\" WHERE \"product_id\" = ?",
                              {Value("nothing")});
  // SQL gives NULL, not 0, for a sum over no rows, so callers have to handle that case.
  EXPECT_TRUE(none.is_null());
  Query live = s.query(stock_moves()).where("deleted", false);
  // where_sql() contains placeholders only, so it has to travel with the params() of the same
  // query, in the same order.
  const Value via_query =
      s.scalar("SELECT count(*) FROM \"stock_moves\"" + live.where_sql(), live.params());
  EXPECT_EQ(via_query, Value(3));
}

TEST_P(SessionTest, ASnapshotSeesTheDatabaseAsAtItsFirstReadWhateverCommitsMeanwhile) {
  saved_product("Süt", 100);
  Session reader(local());
  EXPECT_EQ(reader.query(products()).count(), 1);
  reader.begin_snapshot();
  // This read fixes the snapshot; a product saved before it would still have been counted.
  EXPECT_EQ(reader.query(products()).count(), 1);
  saved_product("Ekmek", 200);
  EXPECT_EQ(reader.query(products()).count(), 1) << "a commit after the snapshot stays unseen";
  // A write ends the snapshot: what it writes goes with what is there now.
  new_product(reader, "Peynir");
  // SQLite refuses a write from a snapshot that has fallen behind, so the session must leave it
  // first. The count of 3 includes the product saved meanwhile.
  reader.commit();
  EXPECT_EQ(count_products(), 3);
  EXPECT_EQ(reader.query(products()).count(), 3);
}

TEST_P(SessionTest, OnlyASessionThatHasNotWrittenTakesASnapshot) {
  Session writer(local());
  new_product(writer, "Süt");
  // The product is only queued, not flushed, yet that already counts as writing. After the commit
  // the session starts afresh and may take a snapshot.
  EXPECT_THROW(writer.begin_snapshot(), std::logic_error);
  writer.commit();
  writer.begin_snapshot();
  EXPECT_EQ(writer.query(products()).count(), 1);
}

MARKET_BOTH_DATABASES(SessionTest);

}  // namespace
}  // namespace market::db
