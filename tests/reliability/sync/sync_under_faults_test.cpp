// One cloud on PostgreSQL and three shop computers on SQLite, each computer reaching the cloud
// through a fault proxy: random shop work from a seed interleaves with sync cycles under random
// faults; once the faults stop and every side has synced until quiet, every side holds the same
// copy of every row it may see, no acknowledged document is lost or doubled, and the stock and
// balances each computer computes are the cloud's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "market/db/database.hpp"
#include "tests/api/sync/cloud_process.hpp"
#include "tests/reliability/sync/proof_checks.hpp"
#include "tests/reliability/sync/row_copies.hpp"
#include "tests/reliability/sync/shop_computer.hpp"
#include "tests/reliability/sync/sync_world.hpp"
#include "tests/reliability/sync/work_script.hpp"

namespace market::test {
namespace {

using nlohmann::json;

const std::vector<std::uint64_t> SEEDS = {1, 2, 3, 4};
constexpr int STEPS = 150;
constexpr int PRODUCTS = 6;
constexpr int CUSTOMERS = 4;
constexpr int STOCKED_UNITS = 400;
// Rounds over every computer after the faults stop; two quiet rounds in a row end them.
constexpr int MAX_QUIET_ROUNDS = 12;

std::vector<std::uint64_t> seeds() {
  const char* given = std::getenv("MARKET_SYNC_PROOF_SEEDS");
  if (!given || !*given) return SEEDS;
  std::vector<std::uint64_t> out;
  std::stringstream list(given);
  for (std::string seed; std::getline(list, seed, ',');) {
    if (!seed.empty()) out.push_back(std::stoull(seed));
  }
  return out;
}

int steps() {
  const char* given = std::getenv("MARKET_SYNC_PROOF_STEPS");
  return given && *given ? std::stoi(given) : STEPS;
}

json ok(const ApiReply& reply, const std::string& what) {
  if (reply.status != 200) throw std::runtime_error(what + ": " + reply.body.dump());
  return reply.body;
}

// One business on the cloud with branches A and B, computers A1 and A2 in branch A and B1 in
// branch B, the master data made on A1 and synced everywhere, and each computer's stock bought
// in.
class ProvenBusiness {
 public:
  explicit ProvenBusiness(std::uint64_t seed) {
    const json business = cloud.new_business("Tarım Market", "sahip@example.com");
    world.org = business["org_id"];
    world.branch_a = business["branch_id"];
    world.owner_id = business["owner_id"];
    world.owner_token = business["owner_token"];
    world.branch_b =
        ok(cloud.api().post("/api/org/branches", {{"name", "Çarşı"}}, world.owner_token),
           "branch B")["id"];
    for (const std::string& branch : {world.branch_a, world.branch_b}) {
      world.till_of[branch] = first_of(branch, "/api/m/cash_accounts", "kind", "kasa");
    }
    const std::pair<const char*, std::string> computers[] = {
        {"A1", world.branch_a}, {"A2", world.branch_a}, {"B1", world.branch_b}};
    for (const auto& [name, branch] : computers) {
      shops.push_back(
          std::make_unique<ShopComputer>(name, branch, cloud.port(), seed * 31 + shops.size()));
      shops.back()->pair(cloud.pair_code(world.owner_token, branch), world.owner_id);
    }
    make_master_data(*shops[0]);
    for (const auto& shop : shops) {
      ok(shop->sync_now(), shop->name() + " first sync");
      buy_stock(*shop);
    }
  }

  std::vector<ShopComputer*> computers() const {
    std::vector<ShopComputer*> out;
    for (const auto& shop : shops) out.push_back(shop.get());
    return out;
  }

  // Stops every fault and syncs every computer until two rounds in a row push and pull
  // nothing; whether that happened within the bound.
  bool calm_and_quieten() {
    for (const auto& shop : shops) shop->proxy().calm();
    int quiet = 0;
    for (int round = 0; round < MAX_QUIET_ROUNDS && quiet < 2; ++round) {
      bool moved = false;
      for (const auto& shop : shops) {
        const ApiReply reply = shop->sync_now();
        if (reply.status != 200) {
          ADD_FAILURE() << shop->name()
                        << " does not sync after the faults stopped: " << reply.body;
          return false;
        }
        moved = moved || reply.body.value("pushed", 0) != 0 || reply.body.value("pulled", 0) != 0;
      }
      quiet = moved ? 0 : quiet + 1;
    }
    return quiet == 2;
  }

  CloudProcess cloud;
  SyncWorld world;
  std::vector<std::unique_ptr<ShopComputer>> shops;

 private:
  // The id of the first record of `branch` on the cloud's `list` whose `field` is `value`.
  std::string first_of(const std::string& branch, const std::string& list, const char* field,
                       const json& value) {
    const json records = ok(cloud.api().get(list, world.owner_token, {{"X-Branch", branch}}), list);
    for (const json& record : records) {
      if (record.value(field, json()) == value) return record["id"];
    }
    throw std::runtime_error(list + " has no record with " + field + " " + value.dump());
  }

  std::string create(const ShopComputer& shop, const std::string& table, const json& body) {
    return ok(shop.api().post("/api/m/" + table, body, shop.token()), table)["id"];
  }

  void make_master_data(const ShopComputer& shop) {
    for (int i = 0; i < PRODUCTS; ++i) {
      world.products.push_back(create(shop, "products",
                                      {{"name", SyncWorld::product_name(i)},
                                       {"sale_price", 1000 + 250 * i},
                                       {"barcode", SyncWorld::barcode(i)},
                                       {"track_lot", false}}));
    }
    world.edited_products = {world.products[0], world.products[1]};
    for (int i = 0; i < CUSTOMERS; ++i) {
      world.customers.push_back(
          create(shop, "parties", {{"name", "Müşteri " + std::to_string(i)}}));
    }
    world.supplier = create(shop, "parties", {{"name", "Tedarikçi"}, {"kind", "tedarikci"}});
    for (int i = 0; i < 2; ++i) {
      world.deletable_products.push_back(create(
          shop, "products", {{"name", "Eski ürün " + std::to_string(i)}, {"sale_price", 500}}));
      world.deletable_parties.push_back(
          create(shop, "parties", {{"name", "Eski cari " + std::to_string(i)}}));
    }
  }

  void buy_stock(const ShopComputer& shop) {
    json lines = json::array();
    for (const std::string& product : world.products) {
      lines.push_back({{"product_id", product}, {"qty", STOCKED_UNITS}, {"price", 500}});
    }
    const json bought =
        ok(shop.api().post("/api/purchases", {{"party_id", world.supplier}, {"lines", lines}},
                           shop.token()),
           shop.name() + " purchase");
    world.documents.push_back({shop.name(), shop.branch(), bought["id"], bought["no"],
                               bought["doc_type"], bought["lines"]});
  }
};

// The steps and what the proxies did, under `headline`.
void print_record(const std::string& headline, const SyncWork& work, ProvenBusiness& business) {
  std::cout << "[ sync proof ] " << headline << "\n";
  for (const std::string& line : work.log()) std::cout << "  " << line << "\n";
  for (const auto& shop : business.shops) {
    std::cout << "[ proxy of " << shop->name() << " ]\n" << shop->proxy().log_text() << "\n";
    std::cout << "[ sync client of " << shop->name() << " ]\n" << shop->sync_log() << "\n";
  }
  std::cout << std::flush;
}

// What the proxies did, so that a passing run shows that the faults happened.
void print_summary(std::uint64_t seed, const SyncWork& work, const ProvenBusiness& business) {
  const auto refused = std::count_if(
      work.log().begin(), work.log().end(),
      [](const std::string& line) { return line.find(" refused ") != std::string::npos; });
  FaultProxy::Counts all;
  for (const auto& shop : business.shops) {
    const FaultProxy::Counts c = shop->proxy().counts();
    all.forwarded += c.forwarded;
    all.delayed += c.delayed;
    all.cut += c.cut;
    all.duplicated += c.duplicated;
    all.reordered += c.reordered;
    all.refused += c.refused;
  }
  std::cout << "[ sync proof ] seed " << seed << ": " << work.steps_run() << " steps, " << refused
            << " refused, " << business.world.documents.size()
            << " documents acknowledged; through the proxies " << all.forwarded << " deliveries, "
            << all.delayed << " delayed, " << all.cut << " cut, " << all.duplicated
            << " duplicated, " << all.reordered << " reordered, " << all.refused
            << " connections closed offline" << std::endl;
}

void prove(std::uint64_t seed, int step_count) {
  ProvenBusiness business(seed);
  SyncWork work(business.world, business.computers(), business.cloud.api(), seed);
  work.run(step_count);
  const bool quiet = business.calm_and_quieten();
  EXPECT_TRUE(quiet) << "the computers did not stop exchanging rows after the faults ended";
  if (quiet) {
    for (const auto& shop : business.shops) {
      expect_same_sums(*shop, business.cloud.api(), business.world);
    }
  }
  for (const auto& shop : business.shops) shop->stop();
  db::Database& cloud_db = business.cloud.database().open(true);
  const RowCopies cloud = read_row_copies(cloud_db);
  business.cloud.database().close();
  for (const auto& shop : business.shops) {
    db::Database shop_db("sqlite:///" + shop->database_file().string(), false);
    expect_same_copies(shop->name(), read_row_copies(shop_db),
                       visible_to(cloud, business.world.org, shop->branch()));
  }
  expect_documents_acknowledged(business.world, cloud);
  if (testing::Test::HasFailure()) {
    print_record("seed " + std::to_string(seed) +
                     " failed; replay with MARKET_SYNC_PROOF_SEEDS=" + std::to_string(seed),
                 work, business);
  } else if (std::getenv("MARKET_SYNC_PROOF_SHOW")) {
    print_record("seed " + std::to_string(seed), work, business);
  }
  print_summary(seed, work, business);
}

TEST(SyncUnderFaults, EveryComputerEndsWithTheNewestCopyOfEveryRowItMaySeeAndNothingIsLost) {
  if (postgres_server_url().empty()) GTEST_SKIP() << "MARKET_TEST_DATABASE_URL is not set";
  for (const std::uint64_t seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto started = std::chrono::steady_clock::now();
    try {
      prove(seed, steps());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "seed " << seed << ": " << e.what();
    }
    std::cout << "[ sync proof ] seed " << seed << ": "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                  started)
                     .count()
              << " s" << std::endl;
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace market::test
