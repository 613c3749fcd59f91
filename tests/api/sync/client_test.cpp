/*
 * Runs a shop server inside the test process against a cloud in a separate process and compares
 * what the two databases hold. A test usually makes rows through the shop's API, pairs, lets a
 * cycle run through sync_now() or the background worker, and then reads the same row id with
 * on_shop() and on_cloud(). Pairing runs a first exchange before it replies, so its results can be
 * checked straight away. The worker goes on in parallel and is shared through
 * services::sync_client(), which is why checks that depend on its state poll and do not look once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "market/db/kv.hpp"
#include "market/db/migrate.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/client_cycle.hpp"
#include "market/services/sync/client_worker.hpp"
#include "tests/api/sync/cloud_process.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
namespace models = db::models;

// Waits up to 20 s for `done`; the shop computer's cycles end well within that.
template <class Condition>
bool eventually(Condition done) {
  // The steady clock is used because a change of the system time can neither shorten nor stretch
  // it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition is tried before the deadline is looked at, so it runs at least once, and a
  // condition that comes true late in a slow call still counts as success.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// The worker's wait once it has not changed for half a second.
milliseconds settled_wait(const services::SyncClient& client) {
  // Each change restarts the half second. If the wait goes from 5000 to 10000 ms after 300 ms, the
  // result is 10000 after about 800 ms. There is no upper limit, so the caller must expect the
  // worker to come to rest.
  milliseconds seen = client.last_wait();
  for (auto since = std::chrono::steady_clock::now();
       std::chrono::steady_clock::now() - since < milliseconds(500);) {
    std::this_thread::sleep_for(milliseconds(20));
    if (client.last_wait() != seen) {
      seen = client.last_wait();
      since = std::chrono::steady_clock::now();
    }
  }
  return seen;
}

// A shop computer set up on its own (SQLite, "Tarım Market") and a real cloud with a business
// of its own, not yet paired.
class ShopAndCloud : public TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone; without this check the
    // cloud would still be started for a test that cannot run.
    if (HasFatalFailure()) return;
    cloud = std::make_unique<CloudProcess>();
    business = cloud->new_business("Tarım Market", "ayse@example.com");
  }
  void TearDown() override {
    // The shop's fixture is taken down while the cloud still exists, so the cloud goes last. After
    // a failed SetUp `cloud` is null and the reset does nothing.
    TillTest::TearDown();
    cloud.reset();
  }

  std::string cloud_org() const { return business["org_id"]; }
  std::string cloud_branch() const { return business["branch_id"]; }
  std::string cloud_owner() const { return business["owner_token"]; }

  // Pairs with a fresh code as the shop's signed-in owner. The slash added to the address is
  // deliberate input: the first test expects the stored cloud_url to come out without it. The
  // reply is returned unchecked, so each test states what it expects.
  ApiReply pair() {
    return api->post(
        "/api/local/pair-auth",
        {{"url", cloud->url() + "/"}, {"code", cloud->pair_code(cloud_owner(), cloud_branch())}},
        owner);
  }
  json sync_state() { return api->get("/api/local/status").body["sync"]; }
  // Asks for one cycle and returns its reply, which carries the `pushed` and `pulled` counts. No
  // token is sent, as the route is used without signing in.
  ApiReply sync_now() { return api->post("/api/local/sync-now", json::object()); }
  // A cash sale of one `product` through `till` (the fixture's client when null).
  json sale_of(const db::Row& product, const ApiClient* till = nullptr) {
    // The payment is fixed at 2500, the price the tests here give their product, so a product at
    // another price would not be paid exactly. A failed sale is reported but does not stop the
    // test.
    const ApiReply sale = (till ? *till : *api)
                              .post("/api/sales",
                                    {{"lines", {{{"product_id", product.id()}, {"qty", 1}}}},
                                     {"payments", {{{"method", "nakit"}, {"amount", 2500}}}}},
                                    owner);
    EXPECT_EQ(sale.status, 200) << sale.body;
    return sale.body;
  }
  // The cloud's stored row of `table` with `id`, or nullptr.
  db::RowPtr on_cloud(const db::Table& table, const std::string& id) {
    // Reads the cloud's PostgreSQL database directly, past its API. Each call opens its own
    // session, so a polling test does not depend on what an earlier look has loaded.
    db::Session session(cloud->database().open(true));
    return session.get(table, id);
  }
  db::RowPtr on_shop(const db::Table& table, const std::string& id) {
    // SessionLocal() belongs to this process, and the database this process holds is the shop's.
    db::Session session = db::SessionLocal();
    return session.get(table, id);
  }

  std::unique_ptr<CloudProcess> cloud;
  // The reply of new_business(): org_id, branch_id and the owner_token that the accessors above
  // read.
  json business;
};

// The sale is made before the pairing, under the shop's own branch id. Pairing must rewrite
// branch_id and leave the clock value alone, on both sides, so the move does not look like a newer
// edit of the document.
TEST_P(ShopAndCloud, PairingASetUpShopMovesItsSalesToTheCloudBranchAndSendsThemUnchanged) {
  const db::RowPtr seed = product("Tohum", 2500, {{"track_lot", false}});
  receive(*seed, 10000);
  const json sale = sale_of(*seed);
  const std::string doc_id = sale["id"];
  // Read before pairing, as afterwards there would be nothing left to compare with.
  const std::string hlc_before = on_shop(models::documents(), doc_id)->text("hlc");

  const ApiReply paired = pair();
  ASSERT_EQ(paired.status, 200) << paired.body;
  EXPECT_EQ(paired.body["org_id"], cloud_org());
  EXPECT_EQ(paired.body["branch_id"], cloud_branch());
  // The device token stays on the server and is not handed to the caller.
  EXPECT_FALSE(paired.body.contains("token"));
  {
    db::Session session = db::SessionLocal();
    EXPECT_EQ(db::kv_get(session, "org_id"), cloud_org());
    EXPECT_EQ(db::kv_get(session, "branch_id"), cloud_branch());
    EXPECT_EQ(db::kv_get(session, "cloud_url"), cloud->url());
    // `branch` is the id the shop had before pairing; its row is kept and marked deleted, not
    // removed.
    EXPECT_TRUE(session.get(models::branches(), branch)->boolean("deleted"));
  }
  const db::RowPtr local = on_shop(models::documents(), doc_id);
  EXPECT_EQ(local->text("branch_id"), cloud_branch());
  EXPECT_EQ(local->text("hlc"), hlc_before);
  // No polling is needed here: the exchange within the pairing request has already sent the sale.
  const db::RowPtr sent = on_cloud(models::documents(), doc_id);
  ASSERT_NE(sent, nullptr) << "the sale did not reach the cloud";
  EXPECT_EQ(sent->text("hlc"), hlc_before);
  EXPECT_EQ(sent->text("branch_id"), cloud_branch());
  // The worker, kicked by the pairing, may be in a cycle of its own meanwhile.
  EXPECT_TRUE(eventually([&] { return sync_state()["status"] == "cevrimici"; })) << sync_state();
  // Read again once the worker is at rest. `pending` is 0 even though the cloud refuses the shop's
  // old branch row, so a refused row does not count as waiting.
  const json state = sync_state();
  EXPECT_EQ(state["last_error"], "");
  EXPECT_FALSE(state["last_ok"].is_null());
  EXPECT_EQ(state["pending"], 0);
}

TEST_P(ShopAndCloud, RowsTheCloudRefusesAreShownWithTableIdAndReasonAndNotSentAgain) {
  ASSERT_EQ(pair().status, 200);
  // The shop's own branch row keeps its old organisation, which the cloud refuses.
  const json refused = sync_state()["refused"];
  // Looks for this one entry and does not compare the whole list, so other refused rows would not
  // break the test. JSON objects compare by content, whatever the order of their keys.
  EXPECT_NE(std::find(refused.begin(), refused.end(),
                      json{{"table", "branches"}, {"id", branch}, {"reason", "foreign_ref"}}),
            refused.end())
      << refused;
  const ApiReply again = sync_now();
  ASSERT_EQ(again.status, 200) << again.body;
  // The old branch row is still in the shop's database, yet a second cycle has nothing to push.
  EXPECT_EQ(again.body["pushed"], 0);
}

// The branch id changes between the two sales, but the counter at the end of the number must go on
// to 00002 and not start again at the first number.
TEST_P(ShopAndCloud, DocumentNumbersGoOnAfterPairingTheSameDay) {
  const db::RowPtr seed = product("Tohum", 2500, {{"track_lot", false}});
  receive(*seed, 10000);
  EXPECT_EQ(sale_of(*seed)["no"], FIRST_NO);
  ASSERT_EQ(pair().status, 200);
  EXPECT_EQ(sale_of(*seed)["no"], "STF0811202600002");
}

TEST_P(ShopAndCloud, APriceEditedOnTheCloudReachesTheShop) {
  const db::RowPtr seed = product("Tohum", 2500, {{"track_lot", false}});
  ASSERT_EQ(pair().status, 200);
  // The edit below names the product by id, so the row must have arrived with the pairing for the
  // two sides to share it.
  ASSERT_NE(on_cloud(models::products(), seed->id()), nullptr);
  const ApiReply edited = cloud->api().post(
      "/api/m/products", {{"id", seed->id()}, {"name", "Tohum"}, {"sale_price", 3100}},
      cloud_owner());
  ASSERT_EQ(edited.status, 200) << edited.body;
  const ApiReply cycle = sync_now();
  ASSERT_EQ(cycle.status, 200) << cycle.body;
  // At least one, as the cycle may bring other rows along with the product.
  EXPECT_GE(cycle.body["pulled"].get<int>(), 1);
  const db::RowPtr local = on_shop(models::products(), seed->id());
  EXPECT_EQ(local->integer("sale_price"), 3100);
  // Rows written on the shop carry a seq above 0, which is how the last test picks those to be
  // sent; a pulled row gets 0 and so stays out of the push.
  EXPECT_EQ(local->integer("seq"), 0) << "a pulled row is never pushed back";
}

TEST_P(ShopAndCloud, ASaleWakesTheWorkerAtOnce) {
  const db::RowPtr seed = product("Tohum", 2500, {{"track_lot", false}});
  receive(*seed, 10000);
  ASSERT_EQ(pair().status, 200);
  // The worker's cycle after the pairing is over once its wait is chosen; the next timed
  // cycle is 20 s away.
  ASSERT_TRUE(
      eventually([] { return services::sync_client().last_wait() == milliseconds(20000); }));
  // No sync_now() follows the sale, so it can reach the cloud through the worker alone.
  const std::string doc_id = sale_of(*seed)["id"];
  EXPECT_TRUE(eventually([&] { return on_cloud(models::documents(), doc_id) != nullptr; }))
      << "the sale waited for a timed cycle";
}

// Follows the worker's wait through failure and recovery: 20 s after a success, 5 s after the
// first failure, then doubling up to 120 s. Kicks end each wait early, so the test does not sleep
// through them.
TEST_P(ShopAndCloud, AFailedSyncNowSaysOfflineAtOnceAndTheWorkerBacksOffUntilTheCloudReturns) {
  ASSERT_EQ(pair().status, 200);
  cloud->stop();
  const ApiReply failed = sync_now();
  EXPECT_EQ(failed.status, 400) << failed.body;
  EXPECT_TRUE(failed.body["detail"].get<std::string>().starts_with("Senkron başarısız: "))
      << failed.body;
  const json state = sync_state();
  EXPECT_EQ(state["status"], "cevrimdisi") << state;
  EXPECT_NE(state["last_error"], "");

  services::SyncClient& client = services::sync_client();
  // Kicked, the worker meets the stopped cloud too, once or twice: the failed request's own
  // write may have kicked it already, during a cycle, which ends the next wait at once. The
  // back-off goes on from wherever those failures left it.
  client.kick();
  // Anything below 20 s shows that the worker itself has failed, not just the request above.
  ASSERT_TRUE(eventually([&] { return client.last_wait() < milliseconds(20000); }));
  milliseconds wait = settled_wait(client);
  // One failure leaves 5000 and two leave 10000, and either is a valid start for the loop.
  ASSERT_TRUE(wait == milliseconds(5000) || wait == milliseconds(10000)) << wait.count();
  while (wait < milliseconds(120000)) {
    // From 5000 the expected waits are 10000, 20000, 40000, 80000 and then 120000, as 160000 is
    // cut to the limit. One kick gives one failed cycle and so one step; the next kick must come
    // after the step is seen.
    wait = std::min(wait * 2, milliseconds(120000));
    client.kick();
    EXPECT_TRUE(eventually([&] { return client.last_wait() == wait; }))
        << "waited " << client.last_wait().count() << " ms instead of " << wait.count();
  }
  // start() returns once the cloud answers, so the kick that follows meets a running server. One
  // success brings the wait from 120000 back to 20000.
  cloud->start();
  client.kick();
  EXPECT_TRUE(eventually([&] { return client.last_wait() == milliseconds(20000); }));
  EXPECT_EQ(sync_state()["status"], "cevrimici");
  // A second outage shows that the success has cleared the count of failures: the wait is 5000 and
  // not a continuation from 120000.
  cloud->stop();
  client.kick();
  EXPECT_TRUE(eventually([&] { return client.last_wait() == milliseconds(5000); }))
      << "the back-off did not start again from 5 s";
}

// Does the steps of pair() by hand, because the device's id is needed to revoke it.
TEST_P(ShopAndCloud, AfterTheCloudRevokesTheDeviceACycleFailsWithTheRevokedText) {
  const std::string code = cloud->pair_code(cloud_owner(), cloud_branch());
  // Issuing the code has already created the device, so it is listed before it is paired. The new
  // business has one branch and this one device, hence the two zero indexes.
  const ApiReply branches = cloud->api().get("/api/org/branches", cloud_owner());
  const std::string device = branches.body[0]["devices"][0]["id"];
  const ApiReply paired =
      api->post("/api/local/pair-auth", {{"url", cloud->url()}, {"code", code}}, owner);
  ASSERT_EQ(paired.status, 200) << paired.body;
  ASSERT_EQ(cloud->api()
                .post("/api/org/devices/" + device + "/revoke", json::object(), cloud_owner())
                .status,
            200);
  // The shop learns of the revocation from the cloud's answer to its next call. The reply puts a
  // prefix before the text, while last_error keeps the text alone.
  const ApiReply failed = sync_now();
  EXPECT_EQ(failed.status, 400);
  EXPECT_EQ(failed.body["detail"],
            "Senkron başarısız: Cihaz yetkisi iptal edilmiş — yeniden eşleştirin");
  EXPECT_EQ(sync_state()["status"], "cevrimdisi");
  EXPECT_EQ(sync_state()["last_error"], "Cihaz yetkisi iptal edilmiş — yeniden eşleştirin");
}

// Sends a product from shop A to shop B and a customer from B to A. Products and parties belong to
// the whole organisation, so the different branches must not keep them apart.
TEST_P(ShopAndCloud, TwoShopsOfOneBusinessSeeEachOthersOrganisationWideRows) {
  const db::RowPtr seed = product("Tohum", 2500, {{"track_lot", false}});
  ASSERT_EQ(pair().status, 200);

  // A second shop computer of branch B, run by one cycle at a time on a database of its own.
  const ApiReply added =
      cloud->api().post("/api/org/branches", {{"name", "Şube B"}}, cloud_owner());
  ASSERT_EQ(added.status, 200) << added.body;
  // Shop B has no server of its own, so the test redeems the code at the cloud itself and keeps
  // the token for run_cycle().
  const ApiReply pairing = cloud->api().post(
      "/api/devices/pair", {{"code", cloud->pair_code(cloud_owner(), added.body["id"])}});
  ASSERT_EQ(pairing.status, 200) << pairing.body;
  ScratchDatabase second(Backend::sqlite);
  db::Database& shop_b = second.open(false);
  // The scratch database starts empty; the tables must exist before the first cycle stores what it
  // pulls.
  db::init_db(shop_b);
  services::SyncState state_b;
  const services::CloudTarget target{cloud->url(), pairing.body["token"]};
  services::run_cycle(shop_b, target, state_b);
  {
    db::Session session(shop_b);
    const db::RowPtr received = session.get(models::products(), seed->id());
    ASSERT_NE(received, nullptr) << "shop B did not receive shop A's product";
    EXPECT_EQ(received->text("name"), "Tohum");
    // Written straight to the database, so the organisation, which no request handler fills in
    // here, is set by hand.
    db::RowPtr customer = db::Row::create(models::parties());
    customer->set("org_id", cloud_org());
    customer->set("name", "Veli");
    session.add(customer);
    // The cycle is given the database and not this session, so the customer must be committed
    // before it can be found.
    session.commit();
    const services::CycleCounts counts = services::run_cycle(shop_b, target, state_b);
    // Exactly one: the customer goes up, and the product pulled before is not sent back.
    EXPECT_EQ(counts.pushed, 1);
    EXPECT_EQ(state_b.status(), "cevrimici");
    ASSERT_EQ(sync_now().status, 200);
    const db::RowPtr on_a = on_shop(models::parties(), customer->id());
    ASSERT_NE(on_a, nullptr) << "shop A did not receive shop B's customer";
    EXPECT_EQ(on_a->text("name"), "Veli");
  }
  // The block above has ended its session by now, so none is still open on the database being
  // closed.
  second.close();
}

// One thread sells 40 times while this one runs cycle after cycle, so sales commit in the middle
// of pushes. A push that moved past a row not yet visible to it would leave that row behind for
// good, which the comparison at the end would show.
TEST_P(ShopAndCloud, SalesCommittingWhilePushesRunAreSentWhole) {
  const db::RowPtr seed = product("Tohum", 2500, {{"track_lot", false}});
  receive(*seed, 1000000);
  ASSERT_EQ(pair().status, 200);
  std::atomic<bool> selling = true;
  std::vector<std::string> sold;
  // The selling thread gets its own client and does not share `api`, which this thread uses at the
  // same time.
  const ApiClient till_client(server->client());
  std::thread till([&] {
    // `sold` has no lock: this thread alone writes it, and it is read after join(). The flag falls
    // after the last sale, so cycles keep running through all of them.
    for (int i = 0; i < 40; ++i) sold.push_back(sale_of(*seed, &till_client)["id"]);
    selling = false;
  });
  while (selling) sync_now();
  till.join();
  // Picks up whatever committed after the last cycle of the loop had looked.
  ASSERT_EQ(sync_now().status, 200);
  db::Session shop = db::SessionLocal();
  db::Session on_the_cloud(cloud->database().open(true));
  for (const db::Table* table : models::sync_tables()) {
    // The shop's old branch row is refused by the cloud, so branches cannot be expected to match;
    // users are left out as well. Tables are told apart by address, as each model function returns
    // one shared object.
    if (table == &models::branches() || table == &models::users()) continue;
    // seq above 0 selects the rows written on the shop; pulled ones have 0.
    for (const db::RowPtr& row : shop.query(*table).where("seq", db::Cmp::gt, 0).all()) {
      const db::RowPtr sent = on_the_cloud.get(*table, row->id());
      ASSERT_NE(sent, nullptr) << table->name() << " " << row->id() << " was never sent";
      // Finding the id is not enough: a row changed after it was first sent must have arrived in
      // its latest state, which equal clock values show.
      EXPECT_EQ(sent->text("hlc"), row->text("hlc")) << table->name() << " " << row->id();
    }
  }
  EXPECT_EQ(sold.size(), 40u);
}

// The parameter is the shop's backend; the cloud process uses PostgreSQL whatever is chosen here.
INSTANTIATE_TEST_SUITE_P(Shop, ShopAndCloud, ::testing::Values(Backend::sqlite), backend_name);

}  // namespace
}  // namespace market::test
