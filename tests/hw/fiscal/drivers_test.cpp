/*
 * Checks the choice of a cash register driver from the settings and what the two built-in drivers
 * answer. `driver_for` gives no driver, a simulator, a driver for a separately operated register,
 * or a refusal that names the brand. The last test draws receipt numbers from many threads at
 * once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "market/hw/fiscal/brands.hpp"
#include "market/hw/fiscal/driver_for.hpp"
#include "market/hw/fiscal/external.hpp"
#include "market/hw/fiscal/simulator.hpp"
#include "tests/support/refusals.hpp"

namespace market::hw {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

TEST(PosBrands, TheSettingsPageGetsEveryBrandInItsOrder) {
  // Compares the dumped text, not the values, because the order of the brands matters;
  // `ordered_json` keeps the order written here.
  EXPECT_EQ(pos_brands_json().dump(), nlohmann::ordered_json::parse(R"json({
      "yok": {"name": "Kullanılmıyor", "ready": true},
      "harici": {"name": "Ayrı yazar kasa (elle giriş)", "ready": true},
      "simulator": {"name": "Simülatör (test)", "ready": true},
      "ingenico": {"name": "Ingenico (GMP-3)", "ready": false},
      "hugin": {"name": "Hugin (GMP-3)", "ready": false},
      "beko": {"name": "Beko (GMP-3)", "ready": false},
      "profilo": {"name": "Profilo (GMP-3)", "ready": false},
      "inpos": {"name": "inPOS (GMP-3)", "ready": false},
      "token": {"name": "Token X (bulut API)", "ready": false},
      "pavo": {"name": "Pavo (Android)", "ready": false},
      "paygo": {"name": "Paygo (Android)", "ready": false}})json")
                                          .dump());
}

TEST(DriverFor, NoRegisterTheTwoDriversOfOurOwnAndEveryOtherBrandRefusedByName) {
  // Missing settings, an empty or null brand and "yok" all mean that no register is used, which is
  // a null driver and not an error.
  for (const json& none : {json(), json::object(), json({{"brand", ""}}), json({{"brand", "yok"}}),
                           json({{"brand", nullptr}})}) {
    EXPECT_EQ(driver_for(none), nullptr) << none;
  }
  EXPECT_NE(dynamic_cast<Simulator*>(driver_for({{"brand", "simulator"}}).get()), nullptr);
  EXPECT_NE(dynamic_cast<External*>(driver_for({{"brand", "harici"}}).get()), nullptr);
  for (const PosBrand& brand : POS_BRANDS) {
    // Ready brands do not refuse; they are covered by the checks above.
    if (brand.ready) continue;
    test::expect_refused(
        [&] {
          driver_for({{"brand", brand.key}});
        },
        std::string(brand.name) +
            " sürücüsü henüz kurulu değil (üretici entegrasyon kiti gerekli)");
  }
  // A brand outside the table has no display name, so the message falls back to the key itself.
  test::expect_refused(
      [] {
        driver_for({{"brand", "olivetti"}});
      },
      "olivetti sürücüsü henüz kurulu değil (üretici entegrasyon kiti gerekli)");
}

TEST(FiscalDrivers, ReportsAreTheSimulatorsOwnOrNotSupported) {
  Simulator simulator(0ms);
  External external;
  const struct {
    FiscalResult result;
    bool ok;
    const char* message;
  } cases[] = {
      {simulator.x_report(), true, "Simülatör X raporu"},
      {simulator.z_report(), true, "Simülatör Z raporu"},
      {external.x_report(), false, "Desteklenmiyor"},
      {external.z_report(), false, "Desteklenmiyor"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.ok, c.ok) << c.message;
    EXPECT_EQ(c.result.message, c.message);
    EXPECT_EQ(c.result.fiscal_no, "");
  }
  // Here the sale counts as successful without a receipt number, because the cashier keys it into
  // the register by hand.
  const FiscalResult keyed = external.sale(json::object());
  EXPECT_TRUE(keyed.ok);
  EXPECT_EQ(keyed.fiscal_no, "");
  EXPECT_EQ(keyed.message, "Satışı yazar kasaya elle girin");
}

TEST(FiscalDrivers, SimulatorReceiptsFromManyThreadsFollowOneAnotherWithoutGapsOrRepeats) {
  constexpr int THREADS = 8, EACH = 25;
  // Sized in advance, so every thread appends to its own list and no lock is needed.
  std::vector<std::vector<std::string>> numbers(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own simulator, so unique numbers prove that the counter is shared
      // between instances.
      Simulator simulator(0ms);
      for (int i = 0; i < EACH; ++i) {
        const FiscalResult r = simulator.sale(json::object());
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message, "Simülatör: mali fiş basıldı");
        numbers[t].push_back(r.fiscal_no);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<int> drawn;
  for (const auto& list : numbers) {
    for (const std::string& number : list) {
      ASSERT_TRUE(std::regex_match(number, std::regex("SIM-[0-9]{5}"))) << number;
      // Skips "SIM-", so SIM-00042 gives 42.
      drawn.insert(std::stoi(number.substr(4)));
    }
  }
  ASSERT_EQ(drawn.size(), std::size_t{THREADS * EACH});
  // 200 distinct numbers spanning exactly 200 leave no gap. The first one may be any value, since
  // other tests may have drawn numbers before.
  EXPECT_EQ(*drawn.rbegin() - *drawn.begin() + 1, THREADS * EACH);
}

}  // namespace
}  // namespace market::hw
