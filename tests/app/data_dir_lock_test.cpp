// One data folder, one server: the lock itself, and the server program started as real
// processes on one folder.
#include "market/app/data_dir_lock.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "market/launcher/readiness.hpp"
#include "tests/kasa/support/loopback.hpp"
#include "tests/kasa/support/observation.hpp"
#include "tests/kasa/support/processes.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::app {
namespace {

using test::Child;
using test::TempDir;

// Both claims come from this one process, so the lock must also hold against its own owner.
// try_take answers a held folder with an empty result, whereas take throws.
TEST(DataDirLock, ASecondClaimOnAHeldFolderIsRefusedUntilTheFirstIsReleased) {
  TempDir data;
  auto first = DataDirLock::try_take(data.path());
  ASSERT_TRUE(first);
  EXPECT_FALSE(DataDirLock::try_take(data.path()));
  try {
    DataDirLock::take(data.path());
    ADD_FAILURE() << "a held folder was taken";
  } catch (const std::runtime_error& e) {
    // The message names the folder and the holder's process id, which here is the test's own.
    EXPECT_EQ(std::string(e.what()), "Veri klasörü " + data.str() +
                                         " başka bir Tavilor Vododa sunucusu tarafından "
                                         "kullanılıyor (süreç " +
                                         std::to_string(::getpid()) +
                                         "); aynı veri klasöründe ikinci bir sunucu "
                                         "başlatılamaz.");
  }
  // Destroying the claim releases the folder; no separate unlock call is needed.
  first.reset();
  EXPECT_TRUE(DataDirLock::try_take(data.path()));
}

TEST(DataDirLock, AClaimKeptUntilExitOutlivesItsObject) {
  TempDir data;
  {
    auto kept = DataDirLock::take(data.path());
    // Without this call the claim would end with `kept` at the closing brace, and the attempt
    // below would succeed.
    kept.keep_until_exit();
  }
  EXPECT_FALSE(DataDirLock::try_take(data.path()));
}

TEST(DataDirLock, TheHolderRecordsItsProcessAtOnceAndItsPortOnceItServes) {
  TempDir data;
  // A folder nobody has claimed yet has no record, which is told apart from a record without a
  // port.
  EXPECT_FALSE(read_lock_record(data.path()));
  auto lock = DataDirLock::take(data.path());
  auto record = read_lock_record(data.path());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->pid, ::getpid());
  EXPECT_FALSE(record->port);
  // The port is added later because the lock is taken before the server listens. The process id
  // must survive the second write.
  lock.record_port(4907);
  record = read_lock_record(data.path());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->pid, ::getpid());
  EXPECT_EQ(record->port, 4907);
}

// A started program inherits descriptors that are not closed on exec. If the lock's were among
// them, the folder could stay held after the holder let go, for as long as that program ran.
TEST(DataDirLock, AProgramTheHolderStartsDoesNotKeepTheFolderHeld) {
  TempDir data;
  auto lock = DataDirLock::try_take(data.path());
  ASSERT_TRUE(lock);
  // Started as the launcher's installer or browser might be, inheriting every open file.
  pid_t child = 0;
  // Writable arrays, because posix_spawnp takes its arguments as pointers to non-const char.
  char program[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {program, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, program, nullptr, nullptr, argv, environ), 0);
  // Released while the child is still sleeping its 30 seconds; had the child ended, the next claim
  // would prove nothing.
  lock.reset();
  EXPECT_TRUE(DataDirLock::try_take(data.path()));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Of the four combinations only a cloud server on PostgreSQL goes without the lock. A local server
// needs it on PostgreSQL too, so the database alone does not decide.
TEST(DataDirLock, EveryShopServerAndEveryServerOnSqliteHoldsItsFolder) {
  TempDir data;
  const struct {
    const char* mode;
    const char* database_url;
    bool needs_lock;
  } cases[] = {
      {"local", "", true},
      {"local", "postgresql://127.0.0.1/market", true},
      {"cloud", "", true},
      {"cloud", "postgresql://127.0.0.1/market", false},
  };
  for (const auto& c : cases) {
    const Settings settings = load_settings({{"MARKET_MODE", c.mode},
                                             {"MARKET_DATA_DIR", data.str()},
                                             {"DATABASE_URL", c.database_url},
                                             {"JWT_SECRET", "geheim"}});
    EXPECT_EQ(needs_data_dir_lock(settings), c.needs_lock) << c.mode << " " << c.database_url;
  }
}

// The fixed middle of the refusal, between the folder and the process id, so it can be searched
// for in any server's output.
constexpr const char* REFUSAL = "başka bir Tavilor Vododa sunucusu tarafından kullanılıyor";

// Starts real server processes that share one data folder but have a port and an output file each,
// so what a refused server printed can be read apart from the others. Each test gets a new folder
// and port range, and its child processes are local variables, gone before the folder is removed.
class OneServerPerFolder : public ::testing::Test {
 protected:
  std::filesystem::path data_dir() const { return home_.path() / "veri"; }
  std::filesystem::path output_of(int port) const {
    return home_.path() / ("cikti-" + std::to_string(port) + ".txt");
  }

  // A server on the folder, on the `index`th port of this test's range.
  std::unique_ptr<Child> start(int index) const {
    return test::start_market_server(data_dir(), base_ + index, output_of(base_ + index));
  }

  // Waits for the child to end on its own and answers its exit code; nothing when it ended by a
  // signal or still runs after the wait.
  static std::optional<int> exit_code_of(Child& child) {
    // Holds the raw wait status, which has to be decoded before it can be compared. An empty
    // answer never equals EXIT_FAILURE, so a server that crashed or kept running fails the
    // comparison.
    std::optional<int> status;
    if (!test::eventually([&] { return (status = child.ended()).has_value(); })) return {};
    if (!WIFEXITED(*status)) return {};
    return WEXITSTATUS(*status);
  }

  std::string log() const { return test::text_if_present(data_dir() / "logs" / "market.log"); }

  TempDir home_;
  // Three ports in a row, for start(0) to start(2).
  int base_ = test::free_port_range(3);
};

TEST_F(OneServerPerFolder, ASecondServerOnTheSameFolderRefusesToStartAndTheFirstKeepsServing) {
  const auto first = start(0);
  // The first server must be up before the second starts; otherwise either might win the folder.
  ASSERT_TRUE(launcher::wait_until_ready(base_)) << log();
  const auto second = start(1);
  EXPECT_EQ(exit_code_of(*second), EXIT_FAILURE);
  const std::string told = test::text_if_present(output_of(base_ + 1));
  EXPECT_NE(told.find(REFUSAL), std::string::npos) << told;
  EXPECT_NE(told.find("(süreç " + std::to_string(first->pid()) + ")"), std::string::npos) << told;
  // Both servers log into the shared folder, so the refusal is also there for someone who never
  // sees the second one's output.
  EXPECT_NE(log().find(REFUSAL), std::string::npos) << log();
  EXPECT_FALSE(test::port_in_use(base_ + 1));
  // The refused start must not have disturbed the holder, so the first server is asked again.
  EXPECT_TRUE(launcher::wait_until_ready(base_));
}

TEST_F(OneServerPerFolder, AServerKilledOutrightLeavesTheFolderToTheNextOne) {
  auto first = start(0);
  ASSERT_TRUE(launcher::wait_until_ready(base_)) << log();
  // The killed server gets no chance to clean up, so whatever it left in the folder must not block
  // the next start.
  first->kill();
  const auto next = start(1);
  ASSERT_TRUE(launcher::wait_until_ready(base_ + 1)) << log();
  // The next one holds the folder in its turn.
  const auto third = start(2);
  // Being ready does not show that the second server took the lock; a third one being refused
  // does.
  EXPECT_EQ(exit_code_of(*third), EXIT_FAILURE);
  EXPECT_NE(test::text_if_present(output_of(base_ + 2)).find(REFUSAL), std::string::npos);
  EXPECT_FALSE(test::port_in_use(base_ + 2));
}

}  // namespace
}  // namespace market::app
