/*
 * Checks that wait_for_folder_owner returns the port recorded by the holder of a data folder once
 * a server answers there, and throws the fixed refusal text when none does. The fixture takes the
 * folder's lock inside the test process, so a test plays the holder: it decides whether a port is
 * recorded and what listens on it. The last test does without the fixture and lets a second thread
 * start the server and record the port while the wait is already running.
 */
#include "market/launcher/folder_owner.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "market/app/data_dir_lock.hpp"
#include "market/launcher/readiness.hpp"
#include "tests/kasa/support/fast_clock.hpp"
#include "tests/kasa/support/loopback.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::launcher {
namespace {

using app::DataDirLock;
using test::Answer;
using test::ForeignProgram;
using test::RunningInstance;

// A folder held by this test, which records for it where it serves.
class HeldFolder : public test::FastClock {
 protected:
  test::TempDir data_;
  // Declared after data_, so the folder exists when the lock is taken and the lock object is
  // destroyed before the folder object.
  DataDirLock holder_ = DataDirLock::take(data_.path());
};

TEST_F(HeldFolder, TheWaitEndsOnThePortTheHolderServes) {
  const int port = test::free_port_range(1);
  RunningInstance instance(port);
  holder_.record_port(port);
  EXPECT_EQ(wait_for_folder_owner(data_.path()), port);
}

TEST_F(HeldFolder, AHolderThatNeverAnswersEndsTheWaitWithTheTurkishRefusal) {
  const struct {
    const char* what;
    bool records_port;
    std::optional<Answer> answer;
  } cases[] = {
      {"no port recorded", false, std::nullopt},
      {"nothing listening on the recorded port", true, std::nullopt},
      {"a program that answers 503 there", true, Answer::service_down},
      {"a program that hangs up there", true, Answer::hang_up},
  };
  // The holder is shared by the cases, so the one without a recorded port has to come first.
  for (const auto& c : cases) {
    const int port = test::free_port_range(1);
    std::unique_ptr<ForeignProgram> program;
    if (c.answer) program = std::make_unique<ForeignProgram>(port, *c.answer);
    if (c.records_port) holder_.record_port(port);
    try {
      wait_for_folder_owner(data_.path());
      ADD_FAILURE() << c.what << ": the wait ended ready";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), std::string(SILENT_OWNER_MESSAGE)) << c.what;
    }
  }
}

TEST(FolderOwner, TheWaitGoesOnUntilTheHolderRecordsItsPortAndAnswers) {
  test::TempDir data;
  auto holder = DataDirLock::take(data.path());
  const int port = test::free_port_range(1);
  std::unique_ptr<RunningInstance> instance;
  std::thread late_start([&] {
    std::this_thread::sleep_for(READINESS_PAUSE * 3);
    instance = std::make_unique<RunningInstance>(port);
    // Recorded only once the instance has been constructed, so the wait starts with no port to
    // find.
    holder.record_port(port);
  });
  const int found = wait_for_folder_owner(data.path());
  late_start.join();
  EXPECT_EQ(found, port);
}

}  // namespace
}  // namespace market::launcher
