/*
 * Checks that the stock_lot_sums table, which triggers on stock_moves keep up to date, equals what
 * adding up the live movements gives. kept() reads the table and from_history() works the same
 * sums out from scratch; most checks compare the two after some kind of write. The writes go
 * through rows, through raw SQL and through a rollback, and two tests take the table apart and let
 * init_db build it again. Movements are random but come from fixed seeds, so a run can be
 * repeated.
 */
#include "market/db/stock_lot_sums.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "market/db/migrate.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/support/databases.hpp"

namespace market::db {
namespace {

using Key = std::tuple<std::string, std::string, std::string, std::string, std::string,
                       std::string>;  // product, warehouse, org, branch, lot, expiry
using Sums = std::map<Key, std::int64_t>;

class StockLotSumsTest : public test::DatabaseTest {
 protected:
  // What summing every live movement gives, keys with NULL read as "", zero sums left out.
  Sums from_history() {
    // A session of its own, so the sums cover what is committed. Callers must commit before they
    // compare.
    Session s(local());
    Sums out;
    const auto rows = s.select(
        "SELECT \"product_id\", \"warehouse_id\", \"org_id\", COALESCE(\"branch_id\", ''), "
        "COALESCE(\"lot\", ''), COALESCE(\"skt\", ''), \"qty\" FROM \"stock_moves\" "
        "WHERE \"deleted\" = ?",
        {Value(false)});
    for (const auto& r : rows.rows) {
      out[key_of(r)] += r[6].as_int();
    }
    // A sum that comes back to zero may stay in the table as a row with 0, which kept() filters
    // out. Dropping zeros here as well keeps the two maps comparable.
    std::erase_if(out, [](const auto& entry) { return entry.second == 0; });
    return out;
  }

  Sums kept() {
    Session s(local());
    Sums out;
    // No COALESCE is needed here: the table stores '' where the movement has NULL, so its keys
    // match those of from_history() as they are.
    const auto rows = s.select(
        "SELECT \"product_id\", \"warehouse_id\", \"org_id\", \"branch_id\", \"lot\", \"skt\", "
        "\"qty\" FROM \"stock_lot_sums\" WHERE \"qty\" <> 0");
    for (const auto& r : rows.rows) out[key_of(r)] = r[6].as_int();
    return out;
  }

  // Used for both queries, which must therefore select the six key columns in this order and qty
  // as the seventh.
  static Key key_of(const std::vector<Value>& r) {
    return {r[0].as_text(), r[1].as_text(), r[2].as_text(),
            r[3].as_text(), r[4].as_text(), r[5].as_text()};
  }

  // A movement with any of a few products, warehouses, lots and expiry dates, some without
  // lot, expiry or branch.
  RowPtr new_move(Session& s, std::mt19937& pick) {
    // Draws one value of the list with equal chances. The few values per field make many movements
    // share a key, so sums of several movements are common.
    const auto one_of = [&](std::vector<Value> values) {
      return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(pick)];
    };
    RowPtr move = s.add(Row::create(models::stock_moves()));
    move->set("org_id", one_of({"o1", "o2"}));
    // Value() is NULL, the case where the movement and the sums table write a missing branch
    // differently.
    move->set("branch_id", one_of({"b1", Value()}));
    move->set("product_id", one_of({"p1", "p2", "p3"}));
    move->set("warehouse_id", one_of({"w1", "w2"}));
    move->set("lot", one_of({"A", "B", ""}));
    move->set("skt", one_of({"2027-01-01", ""}));
    // Negative quantities are included, so a sum can fall below zero.
    move->set("qty", std::uniform_int_distribution<std::int64_t>(-5000, 9000)(pick));
    move->set("kind", "alis");
    move->set("date", "2026-12-01T10:00:00");
    return move;
  }
};

TEST_P(StockLotSumsTest, SumsFollowEveryInsertChangeDeletionAndRawStatement) {
  std::mt19937 pick(11);
  std::vector<std::string> ids;
  for (int round = 0; round < 12; ++round) {
    Session s(local());
    // A row has its id as soon as it is created, before the flush writes it.
    for (int i = 0; i < 8; ++i) ids.push_back(new_move(s, pick)->id());
    s.flush();
    for (int i = 0; i < 6; ++i) {
      // The id may come from an earlier round or from this one, and the same movement may be
      // picked twice, so changes can pile up on one row before the commit.
      RowPtr move = s.get(models::stock_moves(), ids[pick() % ids.size()]);
      switch (pick() % 5) {
        case 0:
          move->set("qty", move->integer("qty") + 250);
          break;
        case 1:
          // "C" is a lot that new_move never gives, so this often moves a quantity to a key that
          // has no sum yet; the second time it moves away again.
          move->set("lot", move->text("lot") == "C" ? "" : "C");
          break;
        case 2:
          move->set("warehouse_id", move->text("warehouse_id") == "w1" ? "w2" : "w1");
          break;
        // Two of the five outcomes land here. The flag is toggled, so deleted movements also come
        // back and their quantity must be added again.
        default:
          move->set("deleted", !move->boolean("deleted"));
      }
    }
    s.commit();
    // Rounds 3, 7 and 11. The session above has committed by then, so the raw statements work on
    // stored rows and do not meet its open transaction.
    if (round % 4 == 3) {
      // Statements that bypass the rows, as sync or a repair would write.
      Session raw(local());
      const std::size_t gone = pick() % ids.size();
      raw.execute("DELETE FROM \"stock_moves\" WHERE \"id\" = ?", {Value(ids[gone])});
      // The id must go too, or a later round would try to load a movement that no longer exists.
      ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(gone));
      // Changes the quantity and a key column in one statement. A live movement of 100 in branch
      // b1 must take 100 from the sum of b1 and add 101 to the sum without a branch.
      raw.execute(
          "UPDATE \"stock_moves\" SET \"qty\" = \"qty\" + 1, \"branch_id\" = NULL WHERE \"id\" = ?",
          {Value(ids[pick() % ids.size()])});
      raw.commit();
    }
    // Compared after each round, so a failure names the first round that went wrong.
    ASSERT_EQ(kept(), from_history()) << "after round " << round;
  }
}

TEST_P(StockLotSumsTest, WhatIsRolledBackLeavesTheSumsAsTheyWere) {
  std::mt19937 pick(5);
  {
    Session s(local());
    for (int i = 0; i < 10; ++i) new_move(s, pick);
    s.commit();
  }
  const Sums before = kept();
  {
    Session s(local());
    for (int i = 0; i < 10; ++i) new_move(s, pick);
    // Sends the inserts to the database, so the triggers have changed sums for the rollback to
    // undo.
    s.flush();
    // Has no WHERE, so it also doubles the ten movements committed before, whose sums must return
    // to their old values.
    s.execute("UPDATE \"stock_moves\" SET \"qty\" = \"qty\" * 2");
    s.rollback();
  }
  EXPECT_EQ(kept(), before);
}

TEST_P(StockLotSumsTest, ADatabaseWithMovementsButNoSumsIsFilledAtStart) {
  std::mt19937 pick(3);
  {
    Session s(local());
    // Movements 0, 7, 14, 21, 28 and 35 are deleted, so filling the table must leave six of the
    // forty out.
    for (int i = 0; i < 40; ++i) new_move(s, pick)->set("deleted", i % 7 == 0);
    s.commit();
  }
  {
    // As an older version left it: movements, but neither the sums nor their triggers.
    Session s(local());
    // PostgreSQL follows the movements with one trigger, SQLite with four: insert, delete, and the
    // old and new side of an update.
    if (postgres()) {
      s.execute_schema("DROP TRIGGER \"stock_lot_sums_follow\" ON \"stock_moves\"");
    } else {
      for (const char* name : {"stock_lot_sums_insert", "stock_lot_sums_delete",
                               "stock_lot_sums_update_old", "stock_lot_sums_update_new"}) {
        s.execute_schema("DROP TRIGGER \"" + std::string(name) + "\"");
      }
    }
    s.execute_schema("DROP TABLE \"stock_lot_sums\"");
    s.commit();
  }
  init_db(local());
  EXPECT_EQ(kept(), from_history());
  // Two empty maps would also be equal; this rules that out.
  EXPECT_FALSE(kept().empty());
  {
    Session s(local());
    // Filling the table once would pass the checks above. A movement added afterwards reaches the
    // sums only if the triggers exist again.
    new_move(s, pick);
    s.commit();
  }
  EXPECT_EQ(kept(), from_history()) << "the triggers are back";
}

TEST_P(StockLotSumsTest, TheFirstFormOfTheSqliteTableIsBuiltAgain) {
  if (postgres()) GTEST_SKIP() << "the first form existed on SQLite only";
  std::mt19937 pick(4);
  {
    Session s(local());
    for (int i = 0; i < 20; ++i) new_move(s, pick);
    s.commit();
  }
  {
    // As the first version left it: a rowid table, here with a sum that no movement makes.
    Session s(local());
    // On SQLite this leaves the triggers in place, because they belong to stock_moves and not to
    // the dropped table.
    s.execute_schema("DROP TABLE \"stock_lot_sums\"");
    s.execute_schema(
        "CREATE TABLE \"stock_lot_sums\" (\"product_id\" VARCHAR NOT NULL, \"warehouse_id\" "
        "VARCHAR NOT NULL, \"org_id\" VARCHAR NOT NULL, \"branch_id\" VARCHAR NOT NULL, "
        "\"lot\" VARCHAR NOT NULL, \"skt\" VARCHAR NOT NULL, \"qty\" BIGINT NOT NULL, PRIMARY "
        "KEY (\"product_id\", \"warehouse_id\", \"org_id\", \"branch_id\", \"lot\", \"skt\"))");
    // No movement has product 'p', so this sum must be gone after init_db. Keeping the table, or
    // copying its rows into a new one, would leave an extra entry in kept().
    s.execute("INSERT INTO \"stock_lot_sums\" VALUES ('p', 'w', 'o', '', '', '', 5)");
    s.commit();
  }
  init_db(local());
  EXPECT_EQ(kept(), from_history());
  Session s(local());
  // SQLite keeps the text of each CREATE TABLE in sqlite_master, so the form of the table can be
  // read there. Right sums alone would not show that it was rebuilt in the new form.
  EXPECT_NE(s.scalar("SELECT \"sql\" FROM \"sqlite_master\" WHERE \"name\" = 'stock_lot_sums'")
                .as_text()
                .find("WITHOUT ROWID"),
            std::string::npos);
}

MARKET_BOTH_DATABASES(StockLotSumsTest);

}  // namespace
}  // namespace market::db
