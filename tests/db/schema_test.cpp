/*
 * Checks the schema that init_db() and migrate() build from the declared tables, and how the
 * databases behave on it. The first half starts from an empty database: creating everything,
 * starting twice, two starts at once, and upgrading tables declared with fewer columns. The second
 * half uses a migrated database to check the query plans of sync pulls, 64-bit integers and
 * byte-wise text order. The helpers at the top read the real columns and indexes back from the
 * database's own catalogue, so the declaration is compared with what was actually created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "market/db/migrate.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/query.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"
#include "tests/support/databases.hpp"

namespace market::db {
namespace {

using test::DatabaseTest;

std::set<std::string> column_names(Session& s, const std::string& table) {
  std::set<std::string> names;
  // Each dialect supplies its own catalogue query; both take the table name as a bound value and
  // give the column name first.
  for (const auto& row : s.select(s.dialect().columns_sql(), {Value(table)}).rows) {
    names.insert(row[0].as_text());
  }
  return names;
}

std::set<std::string> index_names(Session& s) {
  // Both catalogues also list indexes the database makes by itself, such as those behind primary
  // keys, so callers look for names in the set and do not compare it whole.
  const char* sql = s.dialect().is_postgres()
                        ? "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"
                        : "SELECT name FROM sqlite_master WHERE type = 'index'";
  std::set<std::string> names;
  for (const auto& row : s.select(sql).rows) names.insert(row[0].as_text());
  return names;
}

// A copy of `table` as an older version of the program declared it, without `dropped`.
Table older(const Table& table, const std::set<std::string>& dropped) {
  std::vector<Column> columns;
  for (const Column& c : table.columns()) {
    if (!dropped.contains(c.name)) columns.push_back(c);
  }
  // The empty list drops the indexes as well, so a migration from this copy has to create them.
  return Table(table.name(), columns, table.primary_key().name, {}, table.synced());
}

class EmptyDatabaseTest : public DatabaseTest {
 protected:
  EmptyDatabaseTest() : DatabaseTest(/*migrated=*/false) {}
};

TEST_P(EmptyDatabaseTest, StartCreatesEveryDeclaredTableColumnAndIndex) {
  init_db(local());
  Session s(local());
  const std::set<std::string> indexes = index_names(s);
  for (const Table* table : models::all_tables()) {
    std::set<std::string> declared;
    for (const Column& c : table->columns()) declared.insert(c.name);
    // Whole sets are compared, so an extra column fails as much as a missing one.
    EXPECT_EQ(column_names(s, table->name()), declared) << table->name();
    for (const Index& index : table->indexes()) {
      EXPECT_TRUE(indexes.contains(index.name)) << index.name;
    }
  }
  EXPECT_TRUE(indexes.contains("ix_stock_prod_wh"));
  EXPECT_TRUE(indexes.contains("ix_products_barcode"));
}

TEST_P(EmptyDatabaseTest, SecondStartChangesNothingAndKeepsData) {
  init_db(local());
  {
    Session s(local());
    // A value that a fresh start would not produce. The product committed below takes the next
    // number, 42, so a second start that reset the counter would show.
    s.execute("UPDATE \"seq_counter\" SET \"value\" = 41");
    RowPtr p = s.add(Row::create(models::products()));
    p->set("name", "Un");
    p->set("org_id", "o1");
    s.commit();
  }
  Session before(local());
  const std::set<std::string> columns = column_names(before, "products");
  // Ends the read transaction, so none stays open beside the second start.
  before.rollback();

  init_db(local());

  Session s(local());
  EXPECT_EQ(column_names(s, "products"), columns);
  EXPECT_EQ(s.scalar("SELECT count(*) FROM \"products\"").as_int(), 1);
  // PostgreSQL numbers rows from a sequence, so the counter table says nothing there.
  if (!postgres()) {
    EXPECT_EQ(s.scalar("SELECT \"value\" FROM \"seq_counter\" WHERE \"name\" = 'main'").as_int(),
              41 + 1);
  }
}

TEST_P(EmptyDatabaseTest, TwoProcessesStartingAtOnceBothSucceed) {
  // Two Database objects stand for two server processes on one database.
  Database other(scratch().url(), false);
  // Declared before the thread, which writes to it, so it outlives the thread even when the
  // init_db() below throws. An exception that left the thread's function would end the whole
  // program, so it is carried over and rethrown after the join.
  std::exception_ptr failure;
  std::jthread second([&] {
    try {
      init_db(other);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  init_db(local());
  second.join();
  if (failure) std::rethrow_exception(failure);
  Session s(local());
  EXPECT_EQ(column_names(s, "documents").size(), models::documents().columns().size());
}

struct AddedColumn {
  // Compared by address with the entries of all_tables(), so it must refer to the registry's own
  // table and not to a copy.
  const Table& table;
  const char* column;
  Value read;   // what an old row reads after the migration
  bool stored;  // whether the database itself holds a default for old rows
};

TEST_P(EmptyDatabaseTest, OlderDatabaseGainsNewColumnsAndIndexesAndKeepsItsRows) {
  const AddedColumn cases[] = {
      {models::products(), "plu", "", true},
      {models::products(), "kdv_rate", 10, true},
      {models::products(), "track_lot", true, true},
      {models::products(), "fx_auto", false, true},
      {models::documents(), "campaigns", Json::array(), false},
      {models::documents(), "fx_rate", 0.0, true},
      {models::documents(), "due_date", nullptr, false},
      {models::branches(), "settings", Json::object(), false},
  };
  std::vector<Table> old_tables;
  std::vector<const Table*> old_schema;
  for (const Table* t : models::all_tables()) {
    std::set<std::string> dropped;
    for (const AddedColumn& c : cases) {
      if (&c.table == t) dropped.insert(c.column);
    }
    old_tables.push_back(older(*t, dropped));
  }
  // Pointers are taken in a second loop because old_tables moves its elements as it grows; those
  // taken while filling it would dangle.
  for (const Table& t : old_tables) old_schema.push_back(&t);

  std::map<std::string, std::string> ids;
  {
    Session s(local());
    migrate(s, old_schema);
    for (const Table& t : old_tables) {
      // Only the tables named in the cases need an old row.
      if (t.name() != "products" && t.name() != "documents" && t.name() != "branches") continue;
      RowPtr row = Row::create(t);
      for (const Column& c : t.columns()) {
        // Required columns must have a value before the row can be stored: 7 for integers, "x" for
        // the rest. That is where the "x" expected of org_id below comes from.
        if (c.is_required) row->set(c.name, c.type == ColumnType::integer ? Value(7) : Value("x"));
      }
      s.add(row);
      ids[t.name()] = row->id();
    }
    s.commit();
  }

  init_db(local());

  Session s(local());
  for (const AddedColumn& c : cases) {
    RowPtr row = s.get(c.table, ids[c.table.name()]);
    ASSERT_NE(row, nullptr) << c.table.name() << " lost its row";
    // Reading through the row applies the declared default where the database holds NULL. An old
    // document therefore reads `campaigns` as an empty array although nothing is stored for it.
    EXPECT_EQ(row->get(c.column), c.read) << c.table.name() << "." << c.column;
    EXPECT_EQ(row->text("org_id"), "x");
    // Asks the database directly, past the row's defaults, to tell a stored default from one
    // filled in on reading.
    const Value raw = s.scalar("SELECT " + quote_ident(c.column) + " FROM " +
                                   quote_ident(c.table.name()) + " WHERE \"id\" = ?",
                               {Value(ids[c.table.name()])});
    EXPECT_EQ(!raw.is_null(), c.stored) << c.table.name() << "." << c.column;
  }
  // The older tables had no indexes over several columns.
  const std::set<std::string> indexes = index_names(s);
  for (const char* name : {"ix_stock_prod_wh", "ix_products_org_barcode"}) {
    EXPECT_TRUE(indexes.contains(name)) << name;
  }
}

TEST_P(EmptyDatabaseTest, TextDefaultOfAnAddedColumnKeepsItsQuotes) {
  const Table before = service_table("notes", {text("id").required()});
  const Table after = service_table("notes", {text("id").required(), text("motto").def("it's")});
  Session s(local());
  migrate(s, {&before, &models::seq_counter()});
  // Inserted before the column exists, so its value can come from nothing but the default in the
  // migration's SQL, where the apostrophe has to be doubled.
  s.execute("INSERT INTO \"notes\" (\"id\") VALUES ('n1')");
  s.commit();
  migrate(s, {&after, &models::seq_counter()});
  s.commit();
  EXPECT_EQ(s.scalar("SELECT \"motto\" FROM \"notes\"").as_text(), "it's");
}

MARKET_BOTH_DATABASES(EmptyDatabaseTest);

class SchemaTest : public DatabaseTest {};

// The plan of what a pull reads of `table`: one organisation's (and for a branch's table one
// branch's) rows above a cursor, in `seq` order. PostgreSQL is kept off whole-table scans, which
// an empty table makes look cheapest, so that it shows the index it would choose.
std::string pull_plan(Session& s, const Table& table) {
  Query rows = s.query(table);
  rows.where("org_id", "o1").where("seq", Cmp::gt, 7);
  // Tables shared by the whole organisation are pulled without a branch condition.
  if (!models::is_org_shared(table.name())) rows.where("branch_id", "b1");
  const std::string select =
      "SELECT id FROM " + quote_ident(table.name()) + rows.where_sql() + " ORDER BY seq LIMIT 501";
  if (!s.dialect().is_postgres()) {
    std::string details;
    for (const auto& step : s.select("EXPLAIN QUERY PLAN " + select, rows.params()).rows) {
      // The last column of each EXPLAIN QUERY PLAN row is the readable description of the step.
      details += step.back().as_text() + "\n";
    }
    return details;
  }
  // The third argument limits the settings to the current transaction, so EXPLAIN has to follow in
  // the same session without a commit between. Bitmap scans are off too, because they return rows
  // in storage order and would need a sort.
  s.select(
      "SELECT set_config('enable_seqscan', 'off', true), "
      "set_config('enable_bitmapscan', 'off', true)");
  return s.scalar("EXPLAIN (FORMAT JSON) " + select, rows.params()).as_json().dump();
}

// The index conditions of a PostgreSQL plan's nodes, and whether any node sorts.
void read_plan(const nlohmann::json& node, std::vector<std::string>& conditions, bool& sorts) {
  // Both outputs only accumulate over the recursion, so the caller passes an empty vector and
  // false.
  if (node.contains("Index Cond")) conditions.push_back(node["Index Cond"]);
  if (node.value("Node Type", "") == "Sort") sorts = true;
  // Leaf nodes have no "Plans" entry; the empty array ends the recursion there.
  for (const nlohmann::json& child : node.value("Plans", nlohmann::json::array())) {
    read_plan(child, conditions, sorts);
  }
}

TEST_P(SchemaTest, APullReadsOnlyItsOrganisationsRowsAboveTheCursorInSeqOrder) {
  Session s(cloud());
  for (const Table* table : models::sync_tables()) {
    const std::string plan = pull_plan(s, *table);
    if (!postgres()) {
      // This text means that one index narrows both the organisation and the cursor. With an index
      // on org_id alone, SQLite would show "(org_id=?)" and check seq row by row.
      EXPECT_NE(plan.find("(org_id=? AND seq>?)"), std::string::npos) << table->name() << plan;
      // SQLite names a temporary B-tree when it has to sort, which would mean the index does not
      // give seq order.
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << table->name() << plan;
      continue;
    }
    std::vector<std::string> conditions;
    bool sorts = false;
    // PostgreSQL wraps its JSON plan in an array with one element per statement.
    read_plan(nlohmann::json::parse(plan)[0]["Plan"], conditions, sorts);
    EXPECT_TRUE(std::any_of(conditions.begin(), conditions.end(),
                            [](const std::string& c) {
                              // Both columns must stand in the same condition. A seq test that the
                              // index cannot serve would appear as a filter instead, which
                              // read_plan() does not collect.
                              return c.find("org_id") != std::string::npos &&
                                     c.find("seq") != std::string::npos;
                            }))
        << table->name() << plan;
    EXPECT_FALSE(sorts) << table->name() << plan;
  }
}

TEST_P(SchemaTest, IntegerColumnsHoldMoreThan32Bits) {
  const std::int64_t big_price = 3'000'000'000'000LL;  // 30 milliard lira in kuruş
  // 2,147,483,653, just above the largest signed 32-bit value, 2,147,483,647.
  const std::int64_t big_seq = (1LL << 31) + 5;
  Session s(local());
  if (postgres()) {
    // setval() marks the value as used, so the next number is one higher, the same as after
    // setting the counter table.
    s.execute("SELECT setval('market_sync_seq', ?)", {Value(big_seq)});
  } else {
    s.execute("UPDATE \"seq_counter\" SET \"value\" = ?", {Value(big_seq)});
  }
  RowPtr p = s.add(Row::create(models::products()));
  p->set("name", "Traktör");
  p->set("org_id", "o1");
  p->set("sale_price", big_price);
  s.commit();

  Session fresh(local());
  RowPtr stored = fresh.get(models::products(), p->id());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->integer("sale_price"), big_price);
  EXPECT_EQ(stored->integer("seq"), big_seq + 1);
}

TEST_P(SchemaTest, TextSortsAndComparesInByteOrder) {
  Session s(local());
  // Stamps are compared as text, so the database must order by bytes and not by a language's
  // rules. "000z" (35) has to come before "0010" (36), capitals before small letters, and Ç and İ
  // after ASCII because their first bytes are 0xC3 and 0xC4.
  for (const char* no : {"a", "B", "Ç", "c", "İ", "1700000000000-0010-a", "1700000000000-000z-a"}) {
    RowPtr d = s.add(Row::create(models::documents()));
    d->set("doc_type", "satis");
    d->set("date", "2026-01-02T10:00:00");
    d->set("org_id", "o1");
    d->set("no", no);
  }
  s.commit();
  std::vector<std::string> order;
  for (const RowPtr& d : s.query(models::documents()).order_by("no").all()) {
    order.push_back(d->text("no"));
  }
  const std::vector<std::string> bytes = {
      "1700000000000-000z-a", "1700000000000-0010-a", "B", "a", "c", "Ç", "İ"};
  EXPECT_EQ(order, bytes);
  // Comparisons must follow the same order as sorting. Only "B" lies strictly between "2" and "a":
  // the stamps begin with "1", and the other letters are not below "a".
  EXPECT_EQ(
      s.query(models::documents()).where("no", Cmp::lt, "a").where("no", Cmp::gt, "2").count(), 1);
}

MARKET_BOTH_DATABASES(SchemaTest);

}  // namespace
}  // namespace market::db
