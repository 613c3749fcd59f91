/*
 * Stores products that differ in branch, deletion, column and organisation, then asks
 * barcode_in_use about each barcode and new_barcode for a fresh one. The fixture opens a session
 * and builds on it the context that both calls take. product() flushes each row into that same
 * session, so the queries that follow can see it.
 */
#include "market/services/master/new_barcode.hpp"

#include <gtest/gtest.h>

#include "market/core/codes/identity_numbers.hpp"
#include "market/db/models/master.hpp"
#include "tests/support/databases.hpp"

namespace market::services {
namespace {

class NewBarcodeRules : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    session = std::make_unique<db::Session>(local());
    ctx = std::make_unique<Ctx>(Ctx{*session, "org", "A", "u1", "Ayşe", "cashier", {}});
  }
  void TearDown() override {
    // The context was built on the session, so it goes first, and both go before the base class
    // tears down.
    ctx.reset();
    session.reset();
    DatabaseTest::TearDown();
  }

  void product(const std::string& org, const nlohmann::json& fields) {
    db::RowPtr row = db::Row::create(db::models::products());
    row->set("org_id", org);
    row->set("name", "Ürün");
    for (const auto& [column, value] : fields.items()) row->set(column, db::Value(value));
    session->add(row);
    session->flush();
  }

  std::unique_ptr<db::Session> session;
  std::unique_ptr<Ctx> ctx;
};

TEST_P(NewBarcodeRules, OnlyALiveProductOfTheOrganisationWithThatBarcodeHoldsIt) {
  product("org", {{"barcode", "2000000000008"}});
  product("org", {{"barcode", "2000000000015"}, {"branch_id", "B"}});
  product("org", {{"barcode", "2000000000022"}, {"deleted", true}});
  product("org", {{"gtin", "2000000000039"}, {"code", "2000000000046"}});
  product("other-org", {{"barcode", "2000000000053"}});
  struct Case {
    const char* barcode;
    bool in_use;
  };
  // A value in gtin or code does not count as a barcode in use, while a product that belongs to
  // branch B does.
  for (const Case c :
       {Case{"2000000000008", true}, Case{"2000000000015", true}, Case{"2000000000022", false},
        Case{"2000000000039", false}, Case{"2000000000046", false}, Case{"2000000000053", false}}) {
    EXPECT_EQ(barcode_in_use(*ctx, c.barcode), c.in_use) << c.barcode;
  }
  const std::string fresh = new_barcode(*ctx);
  EXPECT_TRUE(core::codes::valid_ean13(fresh));
  EXPECT_FALSE(barcode_in_use(*ctx, fresh));
}

MARKET_BOTH_DATABASES(NewBarcodeRules);

}  // namespace
}  // namespace market::services
