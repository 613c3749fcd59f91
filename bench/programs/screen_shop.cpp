// Writes the data folder of a shop computer set up on a big shop, for the screens' load
// driver: 100,000 products and 200,000 documents with the owner "Ayşe Yıldız", PIN 2468.
//   market-screen-shop <data folder>
// The generated database is kept under the temporary folder between runs; the data folder
// gets a copy as market.db, so that a run may write to it freely.
#include <filesystem>
#include <iostream>

#include "bench/reports/report_shop.hpp"
#include "market/db/kv.hpp"
#include "market/db/migrate.hpp"
#include "market/services/setup/tenant.hpp"

namespace {

using namespace market;

const bench::ShopSize SCREEN_SHOP{200'000, 100'000, 5'000, 40'000};
// Raised whenever the set-up below changes.
constexpr const char* SET_UP_VERSION = "1";

// The shop's rows, then the business, its branch and owner as the first set-up makes them,
// on the ids the rows were written for. The set-up's own warehouse gives way to the shop's.
void set_up_shop(db::Session& session) {
  bench::write_shop_rows(session, SCREEN_SHOP);
  services::NewOrg org;
  org.name = org.branch_name = "Yıldız Market";
  org.owner_name = "Ayşe Yıldız";
  org.owner_pin = "2468";
  org.org_id = bench::SHOP_ORG;
  org.branch_id = bench::SHOP_BRANCH;
  services::add_org(session, org);
  session.execute("DELETE FROM warehouses WHERE id <> ?", {db::Value(bench::SHOP_WAREHOUSE)});
  session.execute("UPDATE warehouses SET is_default = ?", {db::Value(true)});
  db::kv_set(session, "org_id", bench::SHOP_ORG);
  db::kv_set(session, "branch_id", bench::SHOP_BRANCH);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: market-screen-shop <data folder>\n";
    return 2;
  }
  try {
    const std::string version = SCREEN_SHOP.name() + "-s" + SET_UP_VERSION;
    const std::string file =
        bench::cached_sqlite_file("market-screen-shop-" + version, version, set_up_shop);
    {
      // As the server's start does: what the schema declared since is added once, here.
      db::Database cached("sqlite:///" + file, false);
      db::init_db(cached);
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(file, folder / "market.db",
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "market-screen-shop: " << e.what() << "\n";
    return 1;
  }
}
