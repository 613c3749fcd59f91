/*
 * Checks on SQLite and on PostgreSQL how delivering items against an order raises the delivered
 * amounts of its lines and moves the order's status. The tests write documents and lines through
 * the fixture, call deliver in the fixture's session, end that transaction, and compare what a
 * second session reads from the database. Refusals are checked by their message, and where the
 * order exists for the shop also by its rows staying as they were. Quantities are whole
 * thousandths of a unit, so 1000 is one unit.
 */
#include "market/services/trade/order_delivery.hpp"

#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "tests/services/shop_service_fixture.hpp"
#include "tests/support/refusals.hpp"

namespace market::services {
namespace {

using nlohmann::json;
namespace models = db::models;
using Items = std::vector<std::pair<std::string, std::int64_t>>;

class OrdersDeliver : public test::ShopServiceTest {
 protected:
  // The base set-up comes first because adding the two products needs the database and session it
  // prepares.
  void SetUp() override {
    ShopServiceTest::SetUp();
    gubre = add(models::products(), {{"name", "Gübre"}})->id();
    tohum = add(models::products(), {{"name", "Tohum"}})->id();
  }

  std::string order(const std::string& doc_type, const std::string& status = "acik") {
    return add(models::documents(),
               {{"doc_type", doc_type}, {"date", "2026-11-08T09:00:00"}, {"status", status}})
        ->id();
  }

  // Adds one order line whose delivered amount is left to the table's default unless `extra` sets
  // it. A lower `sort` puts the line earlier in the order, whatever the order of insertion.
  db::RowPtr line(const std::string& doc_id, const std::string& product_id, std::int64_t qty,
                  std::int64_t sort, const json& extra = json::object()) {
    json fields = {{"doc_id", doc_id},
                   {"product_id", product_id},
                   {"name", "satır"},
                   {"qty", qty},
                   {"sort", sort}};
    // Keys in `extra` are added to the defaults or replace them, which is how a test makes a line
    // partly delivered or deleted.
    fields.update(extra);
    return add(models::doc_lines(), fields);
  }

  // The committed state of a row, read by a session of its own.
  db::RowPtr stored(const db::Table& table, const std::string& id) {
    // The test's own session would also show changes that are not committed yet, so a check
    // through it could pass although nothing was saved.
    db::Session fresh(local());
    return fresh.get(table, id);
  }

  std::string gubre, tohum;  // product ids
};

TEST_P(OrdersDeliver, EachItemFillsTheOpenLinesOfItsProductInSortOrder) {
  const std::string doc = order("siparis");
  // The line with sort 1 is inserted before the one with sort 0, so filling the lines in order of
  // insertion would fail the test.
  const db::RowPtr second = line(doc, gubre, 5000, 1);
  const db::RowPtr first = line(doc, gubre, 5000, 0, {{"delivered", 1000}});
  // Being deleted, this line must be passed over. With sort -1 and 9000 open it would otherwise
  // take all the Gübre first.
  const db::RowPtr removed = line(doc, gubre, 9000, -1, {{"deleted", true}});
  const db::RowPtr seeds = line(doc, tohum, 2000, 2);

  // Gübre comes in two items, 7000 in all. The first 3000 bring `first` from 1000 to 4000; of the
  // next 4000 it takes the 1000 it still lacks and `second` gets 3000. Tohum fills only its own
  // line, to 1000 of 2000. Lines remain open, so the status is kismi.
  deliver(*ctx, doc, Deliverer::sale, Items{{gubre, 3000}, {tohum, 1000}, {gubre, 4000}});
  session->commit();
  EXPECT_EQ(stored(models::doc_lines(), first->id())->integer("delivered"), 5000);
  EXPECT_EQ(stored(models::doc_lines(), second->id())->integer("delivered"), 3000);
  EXPECT_EQ(stored(models::doc_lines(), removed->id())->integer("delivered"), 0);
  EXPECT_EQ(stored(models::doc_lines(), seeds->id())->integer("delivered"), 1000);
  EXPECT_EQ(stored(models::documents(), doc)->text("status"), "kismi");

  // Only 2000 of Gübre are still open, so the other 48000 are dropped without a refusal and no
  // line goes above its quantity. The deleted line still has nothing delivered, yet it does not
  // keep the order from becoming tamam.
  deliver(*ctx, doc, Deliverer::sale, Items{{gubre, 50000}, {tohum, 1000}});
  session->commit();
  EXPECT_EQ(stored(models::doc_lines(), first->id())->integer("delivered"), 5000);
  EXPECT_EQ(stored(models::doc_lines(), second->id())->integer("delivered"), 5000);
  EXPECT_EQ(stored(models::doc_lines(), seeds->id())->integer("delivered"), 2000);
  EXPECT_EQ(stored(models::documents(), doc)->text("status"), "tamam");
}

// One delivery of a single item against a document with a single line, and the state expected
// after it.
struct StatusCase {
  const char* name;
  const char* doc_type;
  const char* status;
  std::int64_t delivered_before;  // of a line of 10 Gübre
  bool same_product;              // the item is Gübre, else Tohum
  std::int64_t qty;
  const char* status_after;
  std::int64_t delivered_after;
};

TEST_P(OrdersDeliver, TheOrderStatusFollowsWhatIsStillOpen) {
  // For an order the line totals decide the status, not what this call added: an item of another
  // product leaves an untouched onaylandi order alone, but turns one with 1000 already delivered
  // into kismi. With 4000 of 10000 delivered, an item of 8000 completes the line at 10000 and
  // gives tamam. A negative quantity changes nothing. A quote becomes donustu in either case, even
  // when no line took anything.
  const StatusCase cases[] = {
      {"part of an open order", "siparis", "acik", 0, true, 4000, "kismi", 4000},
      {"the rest and more", "siparis", "kismi", 4000, true, 8000, "tamam", 10000},
      {"a fraction of a unit", "siparis", "acik", 0, true, 2500, "kismi", 2500},
      {"nothing of an approved order", "siparis", "onaylandi", 0, false, 4000, "onaylandi", 0},
      {"a negative quantity", "siparis", "acik", 0, true, -3000, "acik", 0},
      {"nothing more of a partly delivered order set back to approved", "siparis", "onaylandi",
       1000, false, 1000, "kismi", 1000},
      {"part of a quote", "teklif", "acik", 0, true, 2000, "donustu", 2000},
      {"nothing of an approved quote", "teklif", "onaylandi", 0, false, 2000, "donustu", 0},
  };
  // Each case has a document of its own, so an earlier case cannot change the totals of a later
  // one.
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string doc = order(c.doc_type, c.status);
    const db::RowPtr row = line(doc, gubre, 10000, 0, {{"delivered", c.delivered_before}});
    deliver(*ctx, doc, Deliverer::sale, Items{{c.same_product ? gubre : tohum, c.qty}});
    session->commit();
    EXPECT_EQ(stored(models::documents(), doc)->text("status"), c.status_after);
    EXPECT_EQ(stored(models::doc_lines(), row->id())->integer("delivered"), c.delivered_after);
  }
}

// The supplier side fills lines by the same rule: 10000 received of 10000 closes the order.
TEST_P(OrdersDeliver, APurchaseReceivesAnOpenSupplierOrder) {
  const std::string doc = order("tsiparis");
  const db::RowPtr row = line(doc, gubre, 10000, 0);
  deliver(*ctx, doc, Deliverer::purchase, Items{{gubre, 10000}});
  session->commit();
  EXPECT_EQ(stored(models::documents(), doc)->text("status"), "tamam");
  EXPECT_EQ(stored(models::doc_lines(), row->id())->integer("delivered"), 10000);
}

TEST_P(OrdersDeliver, OnlyAnOpenOrderOfTheDeliverersOwnSideCanBeDelivered) {
  struct Case {
    const char* name;
    const char* doc_type;
    const char* status;
    Deliverer by;
    const char* msg;
  };
  // These strings have to outlive `cases`, which keeps only the pointers from c_str().
  const std::string sale_side = "Satış yalnızca teklif veya müşteri siparişini teslim edebilir";
  const std::string purchase_side = "Alış yalnızca tedarikçi siparişini teslim alabilir";
  // The purchase with status tamam is refused for its type and not for its status, so the side is
  // checked before the status. The status refusals quote the document number and the status found.
  const Case cases[] = {
      {"a sale naming a supplier order", "tsiparis", "acik", Deliverer::sale, sale_side.c_str()},
      {"a sale naming a purchase", "alis", "tamam", Deliverer::sale, sale_side.c_str()},
      {"a purchase naming a customer order", "siparis", "acik", Deliverer::purchase,
       purchase_side.c_str()},
      {"a purchase naming a quote", "teklif", "acik", Deliverer::purchase, purchase_side.c_str()},
      {"a rejected order", "siparis", "reddedildi", Deliverer::sale,
       "SP1 numaralı belge açık değil (durum: reddedildi)"},
      {"a cancelled order", "tsiparis", "iptal", Deliverer::purchase,
       "SP1 numaralı belge açık değil (durum: iptal)"},
      {"a fully delivered order", "siparis", "tamam", Deliverer::sale,
       "SP1 numaralı belge açık değil (durum: tamam)"},
      {"a quote already turned into an order", "teklif", "donustu", Deliverer::sale,
       "SP1 numaralı belge açık değil (durum: donustu)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The number is set here, unlike in `order`, because the expected messages name it.
    const std::string doc = add(models::documents(), {{"doc_type", c.doc_type},
                                                      {"no", "SP1"},
                                                      {"date", "2026-11-08T09:00:00"},
                                                      {"status", c.status}})
                                ->id();
    const db::RowPtr row = line(doc, gubre, 10000, 0);
    test::expect_refused([&] { deliver(*ctx, doc, c.by, Items{{gubre, 4000}}); }, c.msg);
    // Ends the refused call's transaction before the next case. The document and line are still
    // there afterwards, since `add` has already committed them.
    session->rollback();
    EXPECT_EQ(stored(models::documents(), doc)->text("status"), c.status);
    EXPECT_EQ(stored(models::doc_lines(), row->id())->integer("delivered"), 0);
  }
}

// An order of another organisation, a deleted one and an unknown id get the same message and code,
// so the answer does not reveal that a foreign order exists.
TEST_P(OrdersDeliver, AnOrderThatIsNotTheOrganisationsIsNotFound) {
  const std::string foreign = add(models::documents(), {{"doc_type", "siparis"},
                                                        {"date", "2026-11-08T09:00:00"},
                                                        {"status", "acik"},
                                                        {"org_id", "baska-firma"}})
                                  ->id();
  const std::string removed = add(models::documents(), {{"doc_type", "siparis"},
                                                        {"date", "2026-11-08T09:00:00"},
                                                        {"status", "acik"},
                                                        {"deleted", true}})
                                  ->id();
  for (const std::string& id : {foreign, removed, std::string("bu-belge-yok"), std::string()}) {
    SCOPED_TRACE(id);
    test::expect_refused(
        [&] {
          deliver(*ctx, id, Deliverer::sale, Items{{gubre, 1000}});
        },
        "Sipariş bulunamadı", "bulunamadi");
  }
}

TEST_P(OrdersDeliver, DeliveriesAreStampedForSyncAndWaitForTheCallersCommit) {
  const std::string doc = order("siparis");
  const db::RowPtr row = line(doc, gubre, 10000, 0);
  const std::int64_t seq_before = stored(models::doc_lines(), row->id())->integer("seq");

  // After a rollback both line and status are as before, which shows that deliver leaves the
  // commit to its caller.
  deliver(*ctx, doc, Deliverer::sale, Items{{gubre, 4000}});
  session->rollback();
  EXPECT_EQ(stored(models::doc_lines(), row->id())->integer("delivered"), 0);
  EXPECT_EQ(stored(models::documents(), doc)->text("status"), "acik");

  // The same delivery again gives 4000 and not 8000, as nothing of the rolled back one remains.
  deliver(*ctx, doc, Deliverer::sale, Items{{gubre, 4000}});
  session->commit();
  const db::RowPtr after = stored(models::doc_lines(), row->id());
  EXPECT_EQ(after->integer("delivered"), 4000);
  EXPECT_GT(after->integer("seq"), seq_before);
  // The document must be stamped too, not only the line; its new seq is compared with the line's
  // old one.
  EXPECT_GT(stored(models::documents(), doc)->integer("seq"), seq_before);
}

}  // namespace

MARKET_BOTH_DATABASES(OrdersDeliver);

}  // namespace market::services
