/*
 * Exercises a recorder that turns failures into JSON files, one per report, and keeps them in a
 * waiting folder until they are marked as sent. Most tests call record, then read the result back
 * through pending or count, or look at the folder directly. The fixture gives each test its own
 * temporary data directory and a clock that moves only on request, because the throttle, the file
 * names and the order of reports all depend on time. The closing test covers the recorder shared
 * by the whole process.
 */
#include "market/core/crash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "market/core/atomic_file.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/core/version.hpp"

namespace market::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// 2026-01-15T09:30:00Z
constexpr std::int64_t START_MS = 1'768'469'400'000;
constexpr std::int64_t SECOND = 1000;

// Repeats a string and not a char, because letters such as "ğ" take two bytes in UTF-8.
std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Binary mode keeps the bytes exactly as given, and the temporary stream closes the file before
// the function returns. Directories are not created, so the caller must make them first.
void write_text(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Subdirectories are left out, so listing the waiting folder does not include the sent folder
// inside it. Directory iteration has no defined order, hence the sort.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

fs::path make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "crash-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the changed
  // string is then the path returned.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// A recorder in a fresh data directory, with the clock standing still at START_MS until a
// test moves it.
class CrashRecorder : public ::testing::Test {
 protected:
  CrashRecorder() {
    // The clock holds a pointer to this fixture, so it must be taken down before the fixture is
    // gone.
    set_wall_clock([this] { return now_ms.load(); });
  }
  ~CrashRecorder() override {
    // Runs while the members still exist, so nothing can read now_ms through the clock after it
    // has been destroyed.
    set_wall_clock({});
    fs::remove_all(data_dir);
  }

  // The offset counts from START_MS and not from the current time, so a test can also move the
  // clock backwards.
  void move_clock_to(std::int64_t ms_after_start) { now_ms = START_MS + ms_after_start; }

  // Spelled out here instead of asking the recorder, so a changed folder name makes the tests
  // fail. Unlike the recorder's own folder(), this creates nothing.
  fs::path folder() const { return data_dir / "hata-raporlari"; }
  fs::path sent_folder() const { return folder() / "gonderildi"; }

  std::vector<json> waiting() {
    std::vector<json> reports;
    // The limit of 1000 is well above the 200 files that are kept, so no report is left out.
    for (auto& item : recorder.pending(1000)) reports.push_back(item.report);
    return reports;
  }

  json only_report() {
    const auto reports = waiting();
    EXPECT_EQ(reports.size(), 1u);
    // An EXPECT does not stop the function, so the empty case must be handled before front() is
    // called.
    return reports.empty() ? json::object() : reports.front();
  }

  std::size_t waiting_files() { return recorder.count()["bekleyen"].get<std::size_t>(); }

  // `count` report files named as if recorded on 2025-01-01, so they sort before any report
  // recorded by a test.
  static std::vector<std::string> seed_old_reports(const fs::path& dir, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      char name[64];
      // Zero padding makes name order equal number order: 7 gives T000007, which sorts before
      // T000010.
      std::snprintf(name, sizeof name, "2025-01-01T%06d-0000abcd.json", i);
      // A small JSON object is enough for pending to accept the file as a report.
      write_text(dir / name, json{{"id", std::to_string(i)}}.dump());
      names.push_back(name);
    }
    return names;
  }

  // Must be declared before recorder, which is constructed from it; members are initialised in the
  // order of declaration.
  const fs::path data_dir = make_temp_dir();
  // Atomic because recording threads read the clock at the same time.
  std::atomic<std::int64_t> now_ms{START_MS};
  CrashReports recorder{data_dir};
};

// --- throttle -----------------------------------------------------------------------------

TEST_F(CrashRecorder, the_same_error_ten_times_in_a_minute_makes_one_report_and_a_second_after) {
  // The ten calls fall at 0, 5, up to 45 seconds, all within a minute of the first.
  for (int i = 0; i < 10; ++i) {
    move_clock_to(i * 5 * SECOND);
    recorder.record("sunucu", "GET /api/x: boom");
  }
  EXPECT_EQ(waiting_files(), 1u);
  // Exactly 60 seconds after the report that was kept, the error is accepted again, so the window
  // does not include its own end.
  move_clock_to(60 * SECOND);
  recorder.record("sunucu", "GET /api/x: boom");
  EXPECT_EQ(waiting_files(), 2u);
}

// The call at 59 seconds is dropped. If it restarted the window, the call at 60 seconds would be
// dropped too and only one file would exist.
TEST_F(CrashRecorder, a_dropped_report_does_not_renew_the_throttle) {
  recorder.record("cokme", "boom");
  move_clock_to(59 * SECOND);
  recorder.record("cokme", "boom");
  move_clock_to(60 * SECOND);
  recorder.record("cokme", "boom");
  EXPECT_EQ(waiting_files(), 2u);
}

struct KeyCase {
  const char* rule;
  std::string kind_a, message_a, kind_b, message_b;
  std::size_t reports;
};

TEST_F(CrashRecorder, the_throttle_key_is_the_kind_and_the_first_200_characters) {
  // The x and y added below are the 201st character, so they must not be part of the key. In bytes
  // this start is 400 long.
  const std::string long_start = repeat("ğ", 200);
  const KeyCase cases[] = {
      {"two messages of one kind make two reports", "sunucu", "a", "sunucu", "b", 2},
      {"one message of two kinds makes two reports", "sunucu", "a", "komut", "a", 2},
      {"messages alike in their first 200 characters are one key", "sunucu", long_start + "x",
       "sunucu", long_start + "y", 1},
  };
  for (const auto& c : cases) {
    // Each case gets its own recorder and directory. The pair "sunucu" and "a" occurs in two
    // cases, and a shared recorder would drop it the second time.
    CrashReports fresh(data_dir / c.rule);
    fresh.record(c.kind_a, c.message_a);
    fresh.record(c.kind_b, c.message_b);
    EXPECT_EQ(fresh.count()["bekleyen"], c.reports) << c.rule;
  }
}

// All 160 calls happen at the same clock time, so one may pass. Looking up the key and noting its
// time must therefore be a single step across threads; otherwise two threads could both find the
// key unused.
TEST_F(CrashRecorder, threads_recording_one_error_at_once_make_one_report) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 20; ++j) recorder.record("sunucu", "GET /api/x: boom");
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(waiting_files(), 1u);
}

// --- report content -----------------------------------------------------------------------

TEST_F(CrashRecorder, a_report_carries_id_kind_message_detail_version_and_utc_time) {
  move_clock_to(999);  // cut to the second
  recorder.record("sunucu", "GET /api/x: boom", {{"yol", "/api/x"}});
  const auto pending = recorder.pending();
  ASSERT_EQ(pending.size(), 1u);
  const json& report = pending[0].report;
  const std::string id = report["id"];
  // This is a version 4 UUID without dashes, 32 hex digits long: the 13th digit is 4 and the 17th
  // is one of 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"))) << id;
  EXPECT_EQ(report["kind"], "sunucu");
  EXPECT_EQ(report["message"], "GET /api/x: boom");
  EXPECT_EQ(report["version"], std::string(VERSION));
  EXPECT_EQ(report["at"], "2026-01-15T09:30:00+00:00");
  EXPECT_EQ(report["detail"]["yol"], "/api/x");
  // The caller gave no os, so the recorder filled it in next to the caller's own key.
  EXPECT_FALSE(report["detail"]["os"].get<std::string>().empty());
  EXPECT_FALSE(report["detail"].contains("traceback"));
  // The file name holds the time without colons and the first eight digits of the id, so names
  // sort by time and reports from one second can still differ.
  EXPECT_EQ(pending[0].path, folder() / ("2026-01-15T093000-" + id.substr(0, 8) + ".json"));
}

TEST_F(CrashRecorder, ids_are_fresh_for_every_report) {
  // The messages must differ, or the throttle would drop the second report.
  recorder.record("sunucu", "a");
  recorder.record("sunucu", "b");
  const auto reports = waiting();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0]["id"], reports[1]["id"]);
}

TEST_F(CrashRecorder, an_os_given_by_the_caller_is_kept) {
  recorder.record("arayuz", "x", {{"os", "Pardus 23"}});
  EXPECT_EQ(only_report()["detail"]["os"], "Pardus 23");
}

struct DetailCase {
  const char* what;
  json detail;
};

TEST_F(CrashRecorder, a_detail_that_is_not_an_object_counts_as_empty) {
  const DetailCase cases[] = {
      {"null", json()},
      {"an array", json::array({1, 2})},
      {"a text", "metin"},
  };
  for (const auto& c : cases) {
    CrashReports fresh(data_dir / c.what);
    fresh.record("arayuz", "x", c.detail);
    const auto pending = fresh.pending();
    ASSERT_EQ(pending.size(), 1u) << c.what;
    const json& detail = pending[0].report["detail"];
    EXPECT_TRUE(detail.is_object()) << c.what;
    EXPECT_EQ(detail.size(), 1u) << c.what;  // only `os`
  }
}

// A named type of its own, so the test can look for that name in the traceback.
struct DiskFull : std::runtime_error {
  DiskFull() : std::runtime_error("disk dolu") {}
};

TEST_F(CrashRecorder, a_failure_adds_a_traceback_ending_with_its_type_and_text) {
  const DiskFull error;
  // A failure can be handed over as a pointer to an exception, as here, or as a captured
  // exception_ptr, as below.
  recorder.record("komut", "sql: disk dolu", json::object(), &error);
  try {
    // An int has no what() text, so its traceback can end only with the type name.
    throw 42;
  } catch (...) {
    recorder.record("cokme", "int", json::object(), std::current_exception());
  }
  const auto reports = waiting();
  ASSERT_EQ(reports.size(), 2u);
  for (const json& report : reports) {
    const std::string traceback = report["detail"]["traceback"];
    // The ending is chosen by kind and not by position: both reports carry the same second, so
    // their order depends on their random ids.
    const std::string expected_end = report["kind"] == "komut" ? "DiskFull: disk dolu" : "\nint";
    EXPECT_TRUE(traceback.ends_with(expected_end)) << traceback;
  }
}

// A null exception_ptr is accepted and treated as no failure.
TEST_F(CrashRecorder, an_empty_captured_failure_adds_no_traceback) {
  recorder.record("cokme", "x", json::object(), std::exception_ptr());
  EXPECT_FALSE(only_report()["detail"].contains("traceback"));
}

// --- caps and text ------------------------------------------------------------------------

TEST_F(CrashRecorder, the_message_is_cut_to_2000_characters_not_bytes) {
  // Each "ş" is two bytes, so the 2000 characters kept are 4000 bytes. A limit counted in bytes
  // would leave only 1000 letters.
  recorder.record("sunucu", repeat("ş", 3000));
  const std::string message = only_report()["message"];
  EXPECT_EQ(message, repeat("ş", 2000));
  EXPECT_EQ(valid_utf8_only(message), message);
}

// The start is dropped because the type and text of the failure stand at the end. The text alone
// has 10,003 characters, so what remains is 7997 times "ğ" followed by "son".
TEST_F(CrashRecorder, the_traceback_keeps_its_last_8000_characters) {
  const std::runtime_error error(repeat("ğ", 10'000) + "son");
  recorder.record("cokme", "uzun", json::object(), &error);
  const std::string traceback = only_report()["detail"]["traceback"];
  EXPECT_EQ(char_count(traceback), 8000u);
  EXPECT_TRUE(traceback.ends_with("ğğson"));
  EXPECT_EQ(valid_utf8_only(traceback), traceback);
}

TEST_F(CrashRecorder, non_ascii_text_is_written_as_it_is) {
  recorder.record("duzensiz-kapanis", "Program önceki açılışta düzgün kapanmadı");
  const std::string file = read_file(recorder.pending()[0].path);
  EXPECT_NE(file.find("Program önceki açılışta düzgün kapanmadı"), std::string::npos);
  EXPECT_EQ(file.find("\\u"), std::string::npos);
}

// The byte FF never occurs in UTF-8, and C5 starts a two-byte character that is cut off here. Each
// becomes U+FFFD, stored as the bytes EF BF BD, in the message and in the detail alike.
TEST_F(CrashRecorder, bytes_that_are_not_utf8_are_stored_as_replacement_characters) {
  recorder.record("sunucu", "bozuk \xff metin", {{"kaynak", "a\xC5"}});
  const json report = only_report();
  EXPECT_EQ(report["message"], "bozuk \xEF\xBF\xBD metin");
  EXPECT_EQ(report["detail"]["kaynak"], "a\xEF\xBF\xBD");
}

// --- files, order and retention -----------------------------------------------------------

TEST_F(CrashRecorder, waiting_reports_come_in_time_order_whatever_order_they_were_written) {
  move_clock_to(2 * 3600 * SECOND);
  recorder.record("sunucu", "third");
  move_clock_to(0);
  recorder.record("sunucu", "first");
  move_clock_to(SECOND);
  recorder.record("sunucu", "second");
  std::vector<std::string> messages;
  for (const json& report : waiting()) messages.push_back(report["message"]);
  EXPECT_EQ(messages, (std::vector<std::string>{"first", "second", "third"}));
  // A limit keeps the earliest reports, so "third" is the one left out.
  EXPECT_EQ(recorder.pending(2).size(), 2u);
  EXPECT_EQ(recorder.pending(2)[1].report["message"], "second");
}

TEST_F(CrashRecorder, a_new_report_beyond_200_deletes_the_oldest_waiting_file) {
  // write_text does not create directories, and nothing has been recorded yet.
  fs::create_directories(folder());
  const auto seeded = seed_old_reports(folder(), 200);
  // This makes 201 files, one too many, so exactly the first seeded file has to go.
  recorder.record("sunucu", "new");
  const auto names = names_in(folder());
  EXPECT_EQ(names.size(), CrashReports::KEEP);
  EXPECT_FALSE(fs::exists(folder() / seeded[0]));
  EXPECT_TRUE(fs::exists(folder() / seeded[1]));
  EXPECT_TRUE(names.back().starts_with("2026-01-15T093000-"));
}

// The sent folder has a cap of its own, applied when a file is moved in. The moved report carries
// a later date than the seeded ones, so it stays.
TEST_F(CrashRecorder, marking_sent_beyond_200_deletes_the_oldest_sent_file) {
  fs::create_directories(sent_folder());
  const auto seeded = seed_old_reports(sent_folder(), 200);
  recorder.record("sunucu", "new");
  const fs::path file = recorder.pending()[0].path;
  recorder.mark_sent({file});
  EXPECT_EQ(names_in(sent_folder()).size(), CrashReports::KEEP);
  EXPECT_FALSE(fs::exists(sent_folder() / seeded[0]));
  EXPECT_TRUE(fs::exists(sent_folder() / file.filename()));
}

TEST_F(CrashRecorder, a_half_written_temporary_file_is_never_listed_counted_or_deleted) {
  fs::create_directories(folder());
  // The name starts like a report but does not end in .json, and that ending is what sets finished
  // files apart.
  const fs::path temp = folder() / "2026-01-15T093000-1a2b3c4d.json.tmp-0badf00d";
  write_text(temp, "{\"id\": \"1a2b");
  seed_old_reports(folder(), 200);
  recorder.record("sunucu", "new");  // retention runs over a full folder
  // Of the 201 finished reports 200 remain. Counting the temporary file as well would give a
  // different number or cost one more report.
  EXPECT_EQ(recorder.pending(1000).size(), CrashReports::KEEP);
  EXPECT_EQ(waiting_files(), CrashReports::KEEP);
  EXPECT_TRUE(fs::exists(temp));
}

struct CorruptCase {
  const char* what;
  std::string content;
};

// The bad file sorts first and only one report is asked for, so pending must go on past it. A
// corrupt file is deleted and does not use up the limit.
TEST_F(CrashRecorder, pending_deletes_and_skips_a_file_that_is_not_a_report) {
  const CorruptCase cases[] = {
      {"an empty file", ""},
      {"a cut-off object", "{\"id\": \"1a2b\", \"kind\": \"sun"},
      {"not JSON", "hata"},
      {"bytes that are not UTF-8", "{\"id\": \"\xff\xfe\"}"},
      {"JSON that is not an object", "[1, 2]"},
  };
  for (const auto& c : cases) {
    CrashReports fresh(data_dir / c.what);
    fresh.record("sunucu", "good");  // recorded on 2026-01-15, sorts after the bad file
    const fs::path bad = fresh.folder() / "2025-01-01T000000-deadbeef.json";
    write_text(bad, c.content);
    const auto pending = fresh.pending(1);
    ASSERT_EQ(pending.size(), 1u) << c.what;
    EXPECT_EQ(pending[0].report["message"], "good") << c.what;
    EXPECT_FALSE(fs::exists(bad)) << c.what;
  }
}

// --- sent folder and counts ---------------------------------------------------------------

TEST_F(CrashRecorder, folder_and_count_create_both_folders_and_count_json_files) {
  // No report has been recorded, so the folders must exist without one.
  EXPECT_EQ(recorder.folder(), folder());
  EXPECT_TRUE(fs::is_directory(sent_folder()));
  EXPECT_EQ(recorder.count(), (json{{"bekleyen", 0}, {"gonderilen", 0}}));
}

TEST_F(CrashRecorder, mark_sent_moves_files_under_their_names_and_skips_missing_ones) {
  for (const char* message : {"a", "b", "c"}) recorder.record("sunucu", message);
  const auto pending = recorder.pending();
  ASSERT_EQ(pending.size(), 3u);
  recorder.mark_sent(
      {folder() / "2026-01-15T093000-00000000.json", pending[0].path, pending[1].path});
  EXPECT_EQ(recorder.count(), (json{{"bekleyen", 1}, {"gonderilen", 2}}));
  EXPECT_TRUE(fs::exists(sent_folder() / pending[0].path.filename()));
  EXPECT_TRUE(fs::exists(sent_folder() / pending[1].path.filename()));
  EXPECT_EQ(recorder.pending()[0].path, pending[2].path);
}

// --- never throws -------------------------------------------------------------------------

struct BrokenCase {
  const char* what;
  fs::path file_in_the_way;  // relative to the data directory
};

TEST_F(CrashRecorder, record_never_throws_when_the_folder_cannot_be_used) {
  // Checked at compile time, so losing noexcept on this call breaks the build instead of a test
  // run.
  static_assert(noexcept(std::declval<CrashReports&>().record("k", "m")));
  const BrokenCase cases[] = {
      {"the data directory is a regular file", ""},
      {"the report folder is a regular file", "hata-raporlari"},
      {"the sent folder is a regular file", "hata-raporlari/gonderildi"},
  };
  for (const auto& c : cases) {
    const fs::path dir = data_dir / c.what;
    // An empty entry makes the data directory itself the blocking file; otherwise the file takes
    // the place of a folder inside it.
    const fs::path blocker = c.file_in_the_way.empty() ? dir : dir / c.file_in_the_way;
    fs::create_directories(blocker.parent_path());
    write_text(blocker, "engel");
    CrashReports broken(dir);
    const DiskFull error;
    EXPECT_NO_THROW(broken.record("sunucu", "x", json::object(), &error)) << c.what;
    // A different kind gives a different key, so the throttle cannot drop this call before it
    // reaches the blocked folder.
    EXPECT_NO_THROW(broken.record("cokme", "y", json::object(), std::exception_ptr())) << c.what;
    // Unlike record, count lets the file system error through, which also shows that the blocking
    // file does its work.
    EXPECT_THROW(broken.count(), fs::filesystem_error) << c.what;
  }
}

// --- the process-wide recorder ------------------------------------------------------------

TEST_F(CrashRecorder, the_installed_recorder_writes_to_its_data_directory_and_outlives_reinstall) {
  // Code may still hold the pointer it got earlier, so installing a second recorder must not
  // destroy the first. Each one goes on writing to its own directory, as the two counts of 1 show.
  install_crash_reports(data_dir / "first");
  CrashReports* first = crash_reports();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->folder(), data_dir / "first" / "hata-raporlari");
  install_crash_reports(data_dir / "second");
  ASSERT_NE(crash_reports(), first);
  first->record("sunucu", "still alive");
  crash_reports()->record("sunucu", "current");
  EXPECT_EQ(first->count()["bekleyen"], 1);
  EXPECT_EQ(crash_reports()->count()["bekleyen"], 1);
  // Later tests in this process must not find a recorder that points to a deleted directory.
  uninstall_crash_reports();
  EXPECT_EQ(crash_reports(), nullptr);
}

}  // namespace
}  // namespace market::core
