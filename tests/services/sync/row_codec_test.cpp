/*
 * Checks the way of a row through sync: serialize turns it into JSON, decode_row turns JSON back
 * into column values or names the first problem, missing_required looks for absent columns, and
 * apply_row stores the result. The codec tests work on rows and JSON without a database. The apply
 * tests run on both databases and compare clock values to see which version of a row wins.
 */
#include <gtest/gtest.h>

#include "market/core/time/hlc.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/apply_row.hpp"
#include "market/services/sync/row_codec.hpp"
#include "tests/support/databases.hpp"

namespace market::services {
namespace {

using nlohmann::json;
namespace models = db::models;

constexpr std::int64_t T = 1'794'121'200'000;

// The std::string constructor can repeat a single byte only, and "ş" takes two in UTF-8.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(SyncRowObject, CarriesEveryColumnButTheSequenceAndTheSecrets) {
  db::RowPtr user = db::Row::create(models::users());
  user->set("name", "Ayşe");
  user->set("org_id", "o1");
  user->set("password_hash", "$argon2id$gizli");
  user->set("pin_hash", "$argon2id$pin");
  const json object = serialize(*user);
  EXPECT_FALSE(object.contains("seq"));
  EXPECT_FALSE(object.contains("password_hash"));
  EXPECT_EQ(object["pin_hash"], "$argon2id$pin");
  EXPECT_EQ(object["extra_perms"], json::array());
  EXPECT_TRUE(object["email"].is_null());
  // The two columns left out are seq and password_hash; pin_hash does travel.
  EXPECT_EQ(object.size(), models::users().columns().size() - 2);

  const DecodedRow back = decode_row(models::users(), object);
  EXPECT_EQ(back.problem, "");
  EXPECT_EQ(back.fields.at("name"), db::Value("Ayşe"));
  // A column missing from the JSON is missing from fields as well and does not turn into a null or
  // empty value.
  EXPECT_EQ(back.fields.count("password_hash"), 0u);
}

// The limits differ by column: 500 times "ş" is 1000 bytes and fits in name, while 501 plain
// letters do not, so name is counted in characters. Notes are held to SYNC_LONG_BYTES. Null is
// taken for category_id but not for code, and takip is case-sensitive.
TEST(SyncRowObject, AValueItsColumnCannotHoldIsNamedWithoutTheValue) {
  struct Case {
    const db::Table* table;
    const char* column;
    json value;
    bool taken;
  };
  const Case cases[] = {
      {&models::products(), "sale_price", 1250, true},
      {&models::products(), "sale_price", 12.5, false},
      {&models::products(), "sale_price", "12,50", false},
      {&models::products(), "name", 7, true},  // digits, as the master data takes them
      {&models::products(), "name", repeated("ş", 500), true},
      {&models::products(), "name", std::string(501, 'a'), false},
      {&models::products(), "notes", std::string(100'000, 'n'), true},
      {&models::products(), "notes", std::string(SYNC_LONG_BYTES + 1, 'n'), false},
      {&models::products(), "active", 1, true},
      {&models::products(), "active", "true", false},
      {&models::products(), "category_id", nullptr, true},
      {&models::products(), "code", nullptr, false},
      {&models::products(), "takip", "gts", true},
      {&models::products(), "takip", "GTS", false},
      {&models::documents(), "bku_status", "bakanlikta", true},
      {&models::documents(), "campaigns", json::array({"Yaz"}), true},
      {&models::documents(), "campaigns", json::object(), false},
      {&models::stock_counts(), "lines", json::array({{{"product_id", "p"}}}), true},
      {&models::documents(), "fx_rate", 38, true},
  };
  for (const Case& c : cases) {
    // Each case decodes a single column, which works because absent columns are no problem to
    // decode_row; missing_required reports those.
    const DecodedRow decoded = decode_row(*c.table, {{c.column, c.value}});
    EXPECT_EQ(decoded.problem.empty(), c.taken) << c.column << " " << c.value.dump().substr(0, 40);
    if (!c.taken) {
      // The problem has to name the place as table and column, for example the products table's
      // name with ".sale_price". The length limit below catches a message that copied in a long
      // value.
      EXPECT_NE(decoded.problem.find(c.table->name() + "." + c.column), std::string::npos)
          << decoded.problem;
      EXPECT_LT(decoded.problem.size(), 200u) << "the problem never quotes the value";
    }
  }
  // An unknown key and an incoming seq are both dropped, even though "x" is no number.
  EXPECT_EQ(decode_row(models::products(), {{"kayip", 1}, {"seq", "x"}}).fields.size(), 0u);
  EXPECT_EQ(missing_required(models::stock_moves(),
                             decode_row(models::stock_moves(), {{"product_id", "p"}}).fields),
            "warehouse_id");
  EXPECT_EQ(missing_required(models::categories(),
                             {{"name", db::Value("K")}, {"org_id", db::Value("o1")}}),
            "");
}

class SyncApplyRow : public test::DatabaseTest {
 protected:
  void SetUp() override {
    test::DatabaseTest::SetUp();
    core::set_wall_clock([] { return T; });
  }
  // Goes through decode_row so that the fields have the form apply_row gets from received JSON.
  static SyncFields product(const std::string& id, const std::string& hlc, std::int64_t price) {
    return decode_row(models::products(), {{"id", id},
                                           {"org_id", "o1"},
                                           {"name", "Un"},
                                           {"sale_price", price},
                                           {"hlc", hlc},
                                           {"updated_at", "2026-11-01T08:00:00.000Z"}})
        .fields;
  }
  // Each call uses its own session and commits, like a separate delivery. On the first delivery of
  // an id there is no stored row to compare with. The flag stays set through the commit, which is
  // what marks the write as coming from sync.
  Applied apply(const SyncFields& fields) {
    db::Session session(local());
    db::ScopedFlag applying(session, "sync_apply");
    db::RowPtr stored = session.get(models::products(), fields.at("id").as_text());
    const Applied applied = apply_row(session, models::products(), fields, stored);
    session.commit();
    return applied;
  }
};

// The clock values share the time T, so the counter decides: 2 beats 1, and 0 loses even with the
// node "zz", which sorts after "la". A stale row changes nothing, so the price stays 100 after the
// deliveries of 200 and 300.
TEST_P(SyncApplyRow, TheLargerClockValueWinsWholeAndAnEqualOneIsStale) {
  const std::string a = core::hlc::fmt(T, 1, "la");
  const std::string b = core::hlc::fmt(T, 2, "la");
  EXPECT_EQ(apply(product("p1", a, 100)), Applied::ok);
  EXPECT_EQ(apply(product("p1", a, 200)), Applied::stale);
  EXPECT_EQ(apply(product("p1", core::hlc::fmt(T, 0, "zz"), 300)), Applied::stale);
  db::Session session(local());
  EXPECT_EQ(session.get(models::products(), "p1")->integer("sale_price"), 100);
  // Ends the read begun above before another session writes the same row, so that the next get
  // reads the new version.
  session.rollback();
  EXPECT_EQ(apply(product("p1", b, 400)), Applied::ok);
  const db::RowPtr now = session.get(models::products(), "p1");
  EXPECT_EQ(now->integer("sale_price"), 400);
  EXPECT_EQ(now->text("hlc"), b);
  // The delivered time is kept; the local clock, which stands at T in November 8, must not
  // overwrite it.
  EXPECT_EQ(now->text("updated_at"), "2026-11-01T08:00:00.000Z");
  EXPECT_EQ(now->integer("seq"), 0) << "a row applied from a pull is never pushed back";
}

MARKET_BOTH_DATABASES(SyncApplyRow);

}  // namespace
}  // namespace market::services
