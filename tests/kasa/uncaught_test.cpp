/*
 * Tests what happens to an exception nobody catches: report_uncaught logs it and stores a crash
 * report, start_reporting_thread does this for a thread body, and the terminate handler does it
 * before the process aborts. The fixture directs reports to a temporary folder and captures the
 * log, so both traces of a failure can be checked. The terminate case needs a child process, since
 * it ends in SIGABRT.
 */
#include "market/launcher/uncaught.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <nlohmann/json.hpp>

#include "market/core/atomic_file.hpp"
#include "market/core/crash.hpp"
#include "market/log.hpp"
#include "tests/kasa/support/log_capture.hpp"
#include "tests/kasa/support/observation.hpp"
#include "tests/support/temp_dir.hpp"

namespace kasa_test {

// A type in a namespace of its own, to show that reports carry the full qualified name.
struct DrawerJammed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace kasa_test

namespace market::launcher {
namespace {

using nlohmann::json;
using test::LogCapture;
using test::TempDir;

class Uncaught : public ::testing::Test {
 protected:
  void SetUp() override { core::install_crash_reports(data_.path()); }
  void TearDown() override { core::uninstall_crash_reports(); }

  std::vector<json> reports() const { return test::waiting_reports(data_.path()); }

  TempDir data_;
  LogCapture log_;
};

template <class Failure>
std::exception_ptr captured(Failure failure) {
  try {
    throw failure;
  } catch (...) {
    return std::current_exception();
  }
}

TEST_F(Uncaught, AFailureIsLoggedAndRecordedAsCokmeWithItsTypeAndText) {
  const struct {
    const char* what;
    std::exception_ptr failure;
    std::string message;
  } cases[] = {
      {"a standard failure", captured(std::runtime_error("disk dolu")),
       "std::runtime_error: disk dolu"},
      {"a failure of the program's own type", captured(kasa_test::DrawerJammed("çekmece sıkıştı")),
       "kasa_test::DrawerJammed: çekmece sıkıştı"},
      {"a thrown value that is no exception", captured(42), "int"},
  };
  for (const auto& c : cases) {
    report_uncaught(c.failure);
    EXPECT_NE(log_.text().find("error yakalanmamış hata\n"), std::string::npos) << c.what;
    // The log grows from row to row, so the message, unique to its row, is what proves this one
    // was logged.
    EXPECT_NE(log_.text().find(c.message), std::string::npos) << c.what;
  }
  const auto found = reports();
  ASSERT_EQ(found.size(), std::size(cases));
  for (const auto& c : cases) {
    // Searched by content, so the order in which the reports come back does not matter.
    const bool recorded = std::any_of(found.begin(), found.end(), [&](const json& report) {
      return report["kind"] == "cokme" && report["message"] == c.message &&
             report["detail"]["traceback"].get<std::string>().ends_with(c.message);
    });
    EXPECT_TRUE(recorded) << c.what;
  }
}

TEST_F(Uncaught, AFailureLeavingAThreadBodyIsReportedAndTheProcessGoesOn) {
  std::string name;
  std::thread worker = start_reporting_thread("server", [&] {
    // Room for the 15 characters and the null that Linux keeps of a thread name.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    throw std::logic_error("sunucu durdu");
  });
  // Joining first makes `name` and the report complete before they are read.
  worker.join();
  EXPECT_EQ(name, "server");
  const auto found = reports();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["message"], "std::logic_error: sunucu durdu");
  EXPECT_NE(log_.text().find("yakalanmamış hata"), std::string::npos);
}

TEST_F(Uncaught, AThreadNameIsCutToWhatTheSystemKeeps) {
  std::string name;
  start_reporting_thread("a-name-longer-than-fifteen", [&] {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
  }).join();
  // The first 15 of 26 characters; pthread_setname_np refuses a longer name outright, leaving the
  // old one.
  EXPECT_EQ(name, "a-name-longer-t");
}

void terminate_with_a_failure(const std::filesystem::path& data_dir) {
  setup_logging(data_dir, /*to_stderr=*/false);
  core::install_crash_reports(data_dir);
  install_terminate_reporting();
  // A plain thread, so the exception leaves its body and the runtime calls std::terminate.
  std::thread([] { throw std::runtime_error("yazıcı kayboldu"); }).join();
}

TEST(TerminateReporting, TerminateRecordsTheActiveFailureBeforeTheProcessAborts) {
  TempDir data;
  EXPECT_EXIT(terminate_with_a_failure(data.path()), ::testing::KilledBySignal(SIGABRT), "");
  // The child's memory is gone; the parent reads what it left on disk.
  core::CrashReports reports(data.path());
  const auto found = reports.pending();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].report["kind"], "cokme");
  EXPECT_EQ(found[0].report["message"], "std::runtime_error: yazıcı kayboldu");
  const std::string log = core::read_file(data.path() / "logs" / "market.log");
  EXPECT_NE(log.find("ERROR market.kasa: yakalanmamış hata\n"), std::string::npos);
}

}  // namespace
}  // namespace market::launcher
