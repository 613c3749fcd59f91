/*
 * Checks the marker file that tells an orderly end from an irregular one. RunningMarker writes it
 * on construction and deletes it on destruction; notice_irregular_shutdown reads what an earlier
 * run left and files a report unless the marker names a running instance of this program. The
 * tests write markers by hand or through RunningMarker, then read back the file and the waiting
 * reports.
 */
#include "market/launcher/running_marker.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "market/core/atomic_file.hpp"
#include "market/core/crash.hpp"
#include "market/core/time/wall_clock.hpp"
#include "tests/kasa/support/observation.hpp"
#include "tests/kasa/support/processes.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::launcher {
namespace {

using nlohmann::json;
using test::Child;
using test::TempDir;

class Marker : public ::testing::Test {
 protected:
  void SetUp() override { core::install_crash_reports(data_.path()); }
  // The crash recorder and the wall clock are process-wide, so both are put back here; a clock set
  // by one test would otherwise reach the next.
  void TearDown() override {
    core::uninstall_crash_reports();
    core::set_wall_clock(nullptr);
  }

  std::filesystem::path marker_file() const { return data_.path() / MARKER_FILE; }
  void leave_marker(const std::string& text) const { test::write_text(marker_file(), text); }
  static std::string marker_of(long long pid) {
    return json({{"pid", pid}, {"baslangic", 1767225600.5}}).dump();
  }
  std::vector<json> reports() const { return test::waiting_reports(data_.path()); }

  TempDir data_;
};

TEST_F(Marker, AMarkerOfAProcessThatIsNoRunningInstanceIsAnIrregularShutdown) {
  // A live process with another program file: its id exists, so being alive alone must not count
  // as a running instance.
  Child other_program({"sleep", "30"}, {{"PATH", "/usr/bin:/bin"}});
  const struct {
    const char* what;
    std::string marker;
  } cases[] = {
      {"a killed process", marker_of(test::ended_process_id())},
      {"a live process of another program", marker_of(other_program.pid())},
      {"a marker that is not JSON", "{\"pid\": 12"},
      {"a marker without pid", R"({"baslangic": 1767225600.5})"},
      {"a pid that is text", R"({"pid": "12"})"},
      {"an empty marker", ""},
  };
  for (const auto& c : cases) {
    leave_marker(c.marker);
    EXPECT_TRUE(notice_irregular_shutdown(data_.path())) << c.what;
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u) << c.what;
    EXPECT_EQ(found[0]["kind"], "duzensiz-kapanis") << c.what;
    EXPECT_EQ(found[0]["message"], IRREGULAR_SHUTDOWN_MESSAGE) << c.what;
    // The old marker is quoted as it was, even when it is empty or cannot be parsed.
    EXPECT_EQ(found[0]["detail"]["onceki"], c.marker) << c.what;
    // Removes this case's report, so the count of one above holds for the next case too.
    std::filesystem::remove_all(data_.path() / core::CrashReports::FOLDER);
    // A fresh recorder, so the next case is not throttled as the same report.
    core::install_crash_reports(data_.path());
  }
}

TEST_F(Marker, AMarkerOfARunningInstanceOfThisProgramIsNoIrregularShutdown) {
  // The test's own process is certain to be alive and to run this program file.
  leave_marker(marker_of(::getpid()));
  EXPECT_FALSE(notice_irregular_shutdown(data_.path()));
  EXPECT_TRUE(reports().empty());
}

TEST_F(Marker, NoMarkerNoReport) {
  EXPECT_FALSE(notice_irregular_shutdown(data_.path()));
  EXPECT_TRUE(reports().empty());
}

TEST_F(Marker, TheReportCarriesTheFirst500CharactersOfTheOldMarkerWithoutInvalidBytes) {
  const std::string start = "{\"pid\": 0, \"not\": \"";
  std::string text = start;
  // Each round adds one valid two-byte character and one byte that is never valid in UTF-8. 600
  // rounds are more than the limit leaves room for, so the closing quote and brace are cut off.
  for (int i = 0; i < 600; ++i) text += "ş\xff";
  leave_marker(text + "\"}");
  notice_irregular_shutdown(data_.path());
  std::string expected = start;
  // The limit counts characters, not bytes, and the dropped invalid bytes do not count. `start`
  // has 19 characters, so a limit of 500 leaves 481 for the two-byte letter, which makes 962
  // bytes.
  while (expected.size() - start.size() < 2 * (PREVIOUS_MARKER_CHARS - start.size())) {
    expected += "ş";
  }
  const auto found = reports();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["detail"]["onceki"], expected);
}

TEST_F(Marker, TheMarkerNamesThisProcessAndItsStartTime) {
  // The clock gives milliseconds and the marker holds seconds: 1767225600250 becomes
  // 1767225600.25.
  core::set_wall_clock([] { return std::int64_t{1767225600250}; });
  RunningMarker marker(data_.path());
  const json written = json::parse(core::read_file(marker_file()));
  EXPECT_EQ(written["pid"], ::getpid());
  EXPECT_DOUBLE_EQ(written["baslangic"].get<double>(), 1767225600.25);
}

TEST_F(Marker, AnOrderlyEndDeletesTheMarker) {
  { RunningMarker marker(data_.path()); }
  EXPECT_FALSE(std::filesystem::exists(marker_file()));
}

TEST_F(Marker, AnEndLeavesAMarkerThatAnotherInstanceWroteSince) {
  // Another process id makes this text differ from the marker this process writes, which is how
  // the end can tell that the file is no longer its own.
  const std::string others = marker_of(::getpid() + 1);
  {
    RunningMarker marker(data_.path());
    leave_marker(others);
  }
  EXPECT_EQ(core::read_file(marker_file()), others);
}

TEST_F(Marker, AnEndWithTheMarkerAlreadyGoneIsNoError) {
  RunningMarker marker(data_.path());
  // The marker object is destroyed after this line, at the end of the test, and has to cope with
  // the missing file.
  std::filesystem::remove(marker_file());
}

// Zero and negative numbers are included because calls such as kill(2) take them for groups of
// processes, not for one process.
TEST(RunningInstance, OnlyALiveProcessOfThisProgramFileIsARunningInstance) {
  Child other_program({"sleep", "30"}, {{"PATH", "/usr/bin:/bin"}});
  const struct {
    const char* what;
    long long pid;
    bool running;
  } cases[] = {
      {"this process", ::getpid(), true},
      {"another program", other_program.pid(), false},
      {"an ended process", test::ended_process_id(), false},
      {"no process id", 0, false},
      {"a negative id", -1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_running_instance(c.pid), c.running) << c.what;
}

}  // namespace
}  // namespace market::launcher
