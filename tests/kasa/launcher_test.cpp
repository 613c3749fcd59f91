// The launcher program itself, started as the shop's user starts it, without a display (so it
// opens the default browser, here a stand-in that notes the address it was given).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "market/core/atomic_file.hpp"
#include "market/launcher/port_probe.hpp"
#include "market/launcher/readiness.hpp"
#include "tests/kasa/support/loopback.hpp"
#include "tests/kasa/support/observation.hpp"
#include "tests/kasa/support/processes.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::launcher {
namespace {

using nlohmann::json;
using test::Child;
using test::TempDir;

// Gives a test its own home folder, data folder and ports, so launchers started with start() meet
// only each other and what the test puts there. The processes run for real; the tests judge them
// by the addresses given to the browser, the log, the marker file and the waiting reports.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override { test::install_browser_stand_in(home_.path() / "bin"); }

  std::filesystem::path data_dir() const { return home_.path() / "veri"; }

  std::map<std::string, std::string> environment() const {
    std::map<std::string, std::string> env = {
        {"HOME", home_.str()},
        {"PATH", (home_.path() / "bin").string() + ":" + std::getenv("PATH")},
        {"MARKET_DATA_DIR", data_dir().string()},
        {"PORT", std::to_string(base_)},
        {"KASA_TEST_OPENED", (home_.path() / "opened.txt").string()},
    };
    test::pass_sanitizer_options(env);
    return env;
  }

  std::unique_ptr<Child> start(std::map<std::string, std::string> extra = {}) const {
    auto env = environment();
    // map::merge keeps the value already in env when both maps have the key, so `extra` can add
    // variables but not replace those from environment(); a PORT passed here would have no effect.
    env.merge(extra);
    return std::make_unique<Child>(std::vector<std::string>{MARKET_KASA_BINARY}, env);
  }

  // The addresses given to the browser so far, one a line.
  std::string opened() const { return test::text_if_present(home_.path() / "opened.txt"); }

  // Waits until the browser was given `count` addresses.
  bool browser_opened(long count) const {
    // Counting line ends leaves out an address whose line is still being written. More lines than
    // `count` also satisfy the wait, so the tests compare opened() when the exact number matters.
    return test::eventually([&] {
      const std::string lines = opened();
      return std::count(lines.begin(), lines.end(), '\n') >= count;
    });
  }

  std::string log() const { return test::text_if_present(data_dir() / "logs" / "market.log"); }
  std::string marker() const { return core::read_file(data_dir() / "calisiyor.json"); }
  std::vector<json> reports() const { return test::waiting_reports(data_dir()); }

  // The headless server on this launcher's data folder, on the port just above the scan range.
  std::unique_ptr<Child> start_server() const {
    return test::start_market_server(data_dir(), beyond_scan(), home_.path() / "sunucu.txt");
  }
  int beyond_scan() const { return base_ + PORT_SCAN; }

  TempDir home_;
  // One port more than a launcher scans: it tries base_ to base_ + PORT_SCAN - 1, and the extra
  // one is beyond_scan(), where the headless server can listen without taking part in the scan.
  int base_ = test::free_port_range(PORT_SCAN + 1);
};

TEST_F(Launcher, WithAnotherProgramOnTheFirstPortItServesLocallyOnTheNextAndSaysSo) {
  test::ForeignProgram other(base_, test::Answer::http_page);
  // The mode asks for the cloud, yet the address opened below must be the local one.
  const auto kasa = start({{"MARKET_MODE", "cloud"}});
  ASSERT_TRUE(browser_opened(1)) << log();
  const int chosen = base_ + 1;
  EXPECT_EQ(opened(), server_address(chosen) + "\n");
  EXPECT_EQ(probe_port(chosen), PortState::bizim);
  EXPECT_NE(log().find("INFO market.kasa: port " + std::to_string(base_) + " başka programda, " +
                       std::to_string(chosen) + " kullanılıyor"),
            std::string::npos);
  EXPECT_EQ(json::parse(marker())["pid"], kasa->pid());
  EXPECT_TRUE(reports().empty());
}

TEST_F(Launcher, ASecondStartUsesTheServingInstanceAndLeavesItsMarkerAlone) {
  const auto first = start();
  ASSERT_TRUE(browser_opened(1)) << log();
  // Taken before the second start, so the comparison below shows whether that start rewrote the
  // file.
  const std::string first_marker = marker();
  const auto second = start();
  ASSERT_TRUE(browser_opened(2)) << log();
  EXPECT_EQ(opened(), server_address(base_) + "\n" + server_address(base_) + "\n");
  EXPECT_EQ(marker(), first_marker);
  EXPECT_TRUE(reports().empty());
  // With base_ still taken by the first instance, a second server would have shown up on the next
  // port.
  EXPECT_FALSE(test::port_in_use(base_ + 1));
}

TEST_F(Launcher, WithItsDataFolderHeldByARunningServerItOpensThatServerAndStartsNoOther) {
  const auto server = start_server();
  // The server must hold the folder and answer before the launcher starts, otherwise the two would
  // race for the folder.
  ASSERT_TRUE(wait_until_ready(beyond_scan())) << log();
  const auto kasa = start();
  ASSERT_TRUE(browser_opened(1)) << log();
  EXPECT_EQ(opened(), server_address(beyond_scan()) + "\n");
  EXPECT_FALSE(test::port_in_use(base_));
  // A launcher that only opens another server's address must not leave a marker, since it serves
  // nothing that could end irregularly.
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "calisiyor.json"));
  EXPECT_TRUE(reports().empty());
}

TEST_F(Launcher, AServerStartedOnTheFolderOfARunningLauncherRefusesToStart) {
  const auto kasa = start();
  ASSERT_TRUE(browser_opened(1)) << log();
  const auto server = start_server();
  std::optional<int> status;
  // The assignment inside the condition keeps the wait status of the poll that succeeded, so it
  // can be taken apart below.
  ASSERT_TRUE(test::eventually([&] { return (status = server->ended()).has_value(); }));
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), EXIT_FAILURE);
  EXPECT_NE(log().find("sunucu başlatılamadı: Veri klasörü"), std::string::npos) << log();
  EXPECT_FALSE(test::port_in_use(beyond_scan()));
  // The refused server must not have disturbed the launcher that holds the folder.
  EXPECT_TRUE(wait_until_ready(base_));
}

TEST_F(Launcher, AMarkerLeftByAKilledInstanceYieldsExactlyOneIrregularShutdownReport) {
  auto first = start();
  ASSERT_TRUE(browser_opened(1)) << log();
  // Read while the first instance still runs, because the second start replaces the file with its
  // own marker and the report has to quote the old text.
  const std::string left_behind = marker();
  first->kill();
  const auto second = start();
  // Two addresses are expected because opened.txt still holds the line from the first start.
  ASSERT_TRUE(browser_opened(2)) << log();
  const auto found = reports();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["kind"], "duzensiz-kapanis");
  EXPECT_EQ(found[0]["message"],
            "Program önceki açılışta düzgün kapanmadı (elektrik kesintisi / çökme)");
  EXPECT_EQ(found[0]["detail"]["onceki"], left_behind);
  EXPECT_EQ(json::parse(marker())["pid"], second->pid());
}

TEST_F(Launcher, FortyPortsHeldByOtherProgramsEndTheStartWithALoggedAndRecordedFailure) {
  std::vector<std::unique_ptr<test::ForeignProgram>> others;
  // Fills the whole scan range, from base_ to base_ + PORT_SCAN - 1, so the launcher finds neither
  // a free port nor an instance of its own.
  for (int port = base_; port < base_ + PORT_SCAN; ++port) {
    others.push_back(std::make_unique<test::ForeignProgram>(port, test::Answer::hang_up));
  }
  const auto kasa = start();
  const int status = kasa->wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EXIT_FAILURE);
  EXPECT_NE(log().find("ERROR market.kasa: yakalanmamış hata\n"), std::string::npos);
  EXPECT_NE(log().find("std::runtime_error: Boş port bulunamadı"), std::string::npos);
  const auto found = reports();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["kind"], "cokme");
  EXPECT_EQ(found[0]["message"], "std::runtime_error: Boş port bulunamadı");
  // A marker left here would make the next start report an irregular shutdown on top of the
  // recorded crash.
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "calisiyor.json"));
  EXPECT_EQ(opened(), "");
}

}  // namespace
}  // namespace market::launcher
