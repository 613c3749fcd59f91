/*
 * Pins down what a Row accepts and returns without opening a database. Row::create() fills a row
 * from the defaults its Table declares, set() checks each value against the column's type and
 * nullability, and to_json() gives the row back by column name. The last test turns to the
 * registry and checks that its lists of table and column names agree with the declared tables.
 */
#include "market/db/row.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "market/core/errors.hpp"
#include "market/db/models/registry.hpp"

namespace market::db {
namespace {

using models::branches;
using models::categories;
using models::documents;
using models::products;
using models::users;

struct DefaultCase {
  const Table& table;
  const char* column;
  Value expected;
};

TEST(NewRow, TakesTheDeclaredDefaults) {
  const DefaultCase cases[] = {
      {categories(), "kind", "diger"},
      {products(), "unit", "adet"},
      {products(), "kdv_rate", 10},
      {products(), "track_lot", true},
      {products(), "banned", false},
      {products(), "category_id", nullptr},
      {products(), "name", nullptr},
      {products(), "seq", 0},
      {products(), "hlc", ""},
      {products(), "branch_id", nullptr},
      {users(), "role", "cashier"},
      {users(), "active", true},
      {users(), "extra_perms", Json::array()},
      {branches(), "settings", Json::object()},
      {documents(), "campaigns", Json::array()},
      {documents(), "status", "tamam"},
      {documents(), "fx_rate", 0.0},
  };
  for (const DefaultCase& c : cases) {
    RowPtr row = Row::create(c.table);
    EXPECT_EQ(row->get(c.column), c.expected) << c.table.name() << "." << c.column;
  }
}

TEST(NewRow, GetsAFreshUuidAndItsCreationTime) {
  RowPtr a = Row::create(products());
  RowPtr b = Row::create(products());
  // The third group starts with 4, the UUID version, and the fourth with 8, 9, a or b, the variant
  // bits.
  const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(a->id(), uuid4)) << a->id();
  EXPECT_NE(a->id(), b->id());
  const std::regex iso(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  EXPECT_TRUE(std::regex_match(a->text("created_at"), iso)) << a->text("created_at");
  // Equal down to the millisecond, so a new row does not look as if it had been changed later.
  EXPECT_EQ(a->text("created_at"), a->text("updated_at"));
}

TEST(NewRow, GetsItsOwnEmptyList) {
  RowPtr a = Row::create(documents());
  RowPtr b = Row::create(documents());
  // If rows shared the default list instead of holding their own, "Yaz" would show up in b as
  // well.
  a->set("campaigns", Json::array({"Yaz"}));
  EXPECT_EQ(b->json("campaigns"), Json::array());
}

struct Assignment {
  const char* column;
  Value given;
  bool accepted;
  Value stored;  // what the row holds when accepted
};

// The kind of the value decides, not whether it could be converted: 12.0 is refused for an integer
// column although it is whole, and so are true and "1250". Text with a NUL byte inside is refused
// too; that case passes the length 3 because a plain literal would end at the NUL.
TEST(RowAssignment, TakesOnlyWhatTheColumnTypeHolds) {
  const Assignment cases[] = {
      // integer: money and quantities never pass through a double
      {"sale_price", 1250, true, 1250},
      {"sale_price", 3'000'000'000'000LL, true, 3'000'000'000'000LL},
      {"sale_price", 12.5, false, {}},
      {"sale_price", 12.0, false, {}},
      {"sale_price", "1250", false, {}},
      {"sale_price", true, false, {}},
      {"sale_price", nullptr, false, {}},
      // boolean
      {"active", false, true, false},
      {"active", 1, false, {}},
      {"active", "true", false, {}},
      // text
      {"name", "Çay 1 kg", true, "Çay 1 kg"},
      {"name", 5, false, {}},
      {"name", Json::array({"a"}), false, {}},
      {"name", nullptr, false, {}},
      {"category_id", nullptr, true, nullptr},
      {"name", std::string("a\0b", 3), false, {}},
  };
  for (const Assignment& c : cases) {
    // A fresh row for each case, so an accepted value cannot leak into the next one.
    RowPtr row = Row::create(products());
    // Kept to show that a refused set() leaves the column as it was and does not clear it or store
    // half a change.
    const Value before = row->get(c.column);
    if (c.accepted) {
      EXPECT_NO_THROW(row->set(c.column, c.given)) << c.column;
      EXPECT_EQ(row->get(c.column), c.stored) << c.column;
    } else {
      EXPECT_THROW(row->set(c.column, c.given), core::BizError) << c.column;
      EXPECT_EQ(row->get(c.column), before) << c.column << " changed by a refused value";
    }
  }
}

TEST(RowAssignment, FloatingAndJsonColumnsTakeTheirKinds) {
  RowPtr party = Row::create(models::parties());
  party->set("area_dekar", 12);
  // An integer is widened for a floating column; the opposite direction, 12.5 into an integer
  // column, is refused.
  EXPECT_EQ(party->get("area_dekar"), Value(12.0));
  party->set("area_dekar", 2.5);
  EXPECT_EQ(party->floating("area_dekar"), 2.5);
  EXPECT_THROW(party->set("area_dekar", "2,5"), core::BizError);
  EXPECT_THROW(party->set("area_dekar", false), core::BizError);

  RowPtr doc = Row::create(documents());
  doc->set("campaigns", Json::array({"Yaz", "Kış"}));
  EXPECT_EQ(doc->json("campaigns"), Json::array({"Yaz", "Kış"}));
  // Text that happens to be valid JSON is still text and is not parsed on the way in.
  EXPECT_THROW(doc->set("campaigns", "[]"), core::BizError);
  EXPECT_THROW(doc->set("campaigns", 0), core::BizError);
  RowPtr branch = Row::create(branches());
  branch->set("settings", Json{{"kdv", 10}});
  EXPECT_EQ(branch->json("settings")["kdv"], 10);
}

TEST(RowAssignment, ValuesFromRequestJsonKeepTheirKind) {
  RowPtr row = Row::create(products());
  // Parsed JSON keeps integer, floating and text apart, so 1250 passes while 12.50 and "1250" fail
  // just as the plain C++ values do.
  row->set("sale_price", Json::parse("1250"));
  EXPECT_EQ(row->integer("sale_price"), 1250);
  EXPECT_THROW(row->set("sale_price", Json::parse("12.50")), core::BizError);
  EXPECT_THROW(row->set("sale_price", Json::parse("\"1250\"")), core::BizError);
  // A default Json is null, which this column allows.
  row->set("category_id", Json());
  EXPECT_TRUE(row->is_null("category_id"));
}

TEST(RowAssignment, RefusalNamesTheColumnInTurkish) {
  RowPtr row = Row::create(products());
  try {
    // FAIL() matters here: without it the test would pass when nothing is thrown, since the checks
    // sit in the catch block.
    row->set("sale_price", "on iki");
    FAIL() << "accepted a text in an integer column";
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.msg, "Geçersiz değer: products.sale_price bir tamsayı olmalı");
    EXPECT_EQ(e.status, 400);
    EXPECT_EQ(e.code, "hata");
  }
  try {
    row->set("name", nullptr);
    FAIL() << "accepted null in a NOT NULL column";
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.msg, "Geçersiz değer: products.name boş olamaz");
  }
}

TEST(RowAssignment, AnUndeclaredColumnIsAProgrammingError) {
  RowPtr row = Row::create(products());
  // A wrong column name is a different exception type from a wrong value, so a handler for
  // BizError does not catch it.
  EXPECT_THROW(row->set("sell_price", 1), std::invalid_argument);
  EXPECT_THROW(row->get("sell_price"), std::invalid_argument);
}

TEST(RowJson, HasEveryColumnByNameWithItsKind) {
  RowPtr row = Row::create(products());
  row->set("name", "Un");
  row->set("org_id", "o1");
  const Json out = row->to_json();
  // The equal size and the loop below together mean exactly the declared columns, with none
  // missing and none extra.
  EXPECT_EQ(out.size(), products().columns().size());
  for (const Column& c : products().columns()) EXPECT_TRUE(out.contains(c.name)) << c.name;
  EXPECT_EQ(out["name"], "Un");
  EXPECT_EQ(out["kdv_rate"], 10);
  EXPECT_EQ(out["track_lot"], true);
  EXPECT_TRUE(out["category_id"].is_null());
  EXPECT_TRUE(out["deleted"].is_boolean());
  EXPECT_EQ(out["id"], row->id());
}

TEST(TableSets, NameDeclaredTablesAndNestAsDeclared) {
  for (std::string_view name : models::SYNC_MODELS) {
    const Table* t = models::find_table(name);
    // Must stop the test on failure, since the next line uses the pointer.
    ASSERT_NE(t, nullptr) << name;
    EXPECT_TRUE(t->synced()) << name;
    // The SyncMixin columns come after the table's own, in their fixed order.
    const std::vector<Column> mixin = sync_mixin_columns();
    const auto& columns = t->columns();
    // Also keeps the unsigned subtraction below from wrapping round.
    ASSERT_GT(columns.size(), mixin.size());
    for (std::size_t i = 0; i < mixin.size(); ++i) {
      // Counts from the end: with 20 columns of which 8 come from the mixin, i = 0 looks at index
      // 12.
      EXPECT_EQ(columns[columns.size() - mixin.size() + i].name, mixin[i].name) << name;
    }
  }
  for (std::string_view name : models::ORG_WIDE) {
    EXPECT_TRUE(models::is_org_shared(name)) << name;
    EXPECT_NE(models::find_table(name), nullptr) << name;
  }
  // Sharing between branches works on synced tables, so each name listed here must be one.
  for (std::string_view name : models::ORG_SHARED) {
    ASSERT_NE(models::find_table(name), nullptr) << name;
    EXPECT_TRUE(models::find_table(name)->synced()) << name;
  }
  for (const auto& secret : models::SECRET_COLUMNS) {
    ASSERT_NE(models::find_table(secret.table), nullptr);
    EXPECT_TRUE(models::find_table(secret.table)->has(secret.column));
  }
  // A name listed twice or left out of one of the two would make the sizes differ.
  EXPECT_EQ(models::sync_tables().size(), models::SYNC_MODELS.size());
  EXPECT_FALSE(models::is_org_wide("documents"));
  EXPECT_TRUE(models::is_secret("users", "password_hash"));
  // The answer is given per column: another column of the same table is not covered by
  // password_hash.
  EXPECT_FALSE(models::is_secret("users", "pin_hash"));
}

}  // namespace
}  // namespace market::db
