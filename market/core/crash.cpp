/*
 * Stores failures as JSON files and manages their way from the waiting folder to the sent one. A
 * call to record passes the throttle, then writes a file and prunes the oldest; pending hands out
 * waiting files, and mark_sent moves them once the caller is done. Time-ordered file names carry
 * the state, so sorting by name gives both the upload order and the pruning order. A process-wide
 * pointer gives code without a data directory access to the current recorder.
 */
#include "market/core/crash.hpp"

#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "market/core/atomic_file.hpp"
#include "market/core/failure.hpp"
#include "market/core/security/random.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/core/version.hpp"

namespace market::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// 32 hex digits of a version-4 UUID: version nibble 4, variant bits 10.
std::string new_report_id() {
  std::string id = random_hex(16);
  const char variant = id[16];
  const int value = variant <= '9' ? variant - '0' : variant - 'a' + 10;
  id[12] = '4';
  // The low two bits of the old digit pick the new one, so it stays random within the variant: f
  // is 15, 15 & 3 is 3, giving b.
  id[16] = "89ab"[value & 3];
  return id;
}

std::string utc_text(std::int64_t ms) {
  using namespace std::chrono;
  // Floor rather than truncation, so that times before 1970 also round down to the second they
  // fall in.
  const std::time_t seconds =
      static_cast<std::time_t>(floor<std::chrono::seconds>(milliseconds(ms)).count());
  std::tm t{};
  ::gmtime_r(&seconds, &t);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+00:00", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

// The cut at 19 drops the +00:00 suffix. Reports of the same second sort by their random id
// digits, not by time.
std::string file_name(const std::string& at, const std::string& id) {
  std::string stamp = at.substr(0, 19);
  std::erase(stamp, ':');
  return stamp + "-" + id.substr(0, 8) + ".json";
}

const std::string& os_description() {
  static const std::string text = [] {
    struct utsname name {};
    if (::uname(&name) != 0) return std::string("unknown");
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
  }();
  return text;
}

// The folder's report files by name; temporary files of unfinished writes never end in
// ".json" and so are never listed.
std::vector<fs::path> report_files(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // The error code makes an entry that vanishes during the listing count as no regular file
    // instead of throwing.
    std::error_code ec;
    if (entry.path().extension() == ".json" && entry.is_regular_file(ec)) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The early return also protects the unsigned subtraction below from wrapping. With 203 files and
// keep 200, indexes 0 to 2, the oldest, are removed; a file that cannot be removed is skipped.
void keep_last(const fs::path& dir, std::size_t keep) {
  const std::vector<fs::path> files = report_files(dir);
  if (files.size() <= keep) return;
  for (std::size_t i = 0; i < files.size() - keep; ++i) {
    std::error_code ec;
    fs::remove(files[i], ec);
  }
}

std::optional<json> read_report(const fs::path& file) {
  try {
    json report = json::parse(read_file(file));
    if (report.is_object()) return report;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Runs the whole of a recording, building its strings included, inside the try block: an exception
// leaving the noexcept record functions would end the process.
template <class Work>
void record_guarded(const Work& work) noexcept {
  try {
    work();
  } catch (...) {
  }
}

}  // namespace

CrashReports::CrashReports(std::filesystem::path data_dir)
    : root_(std::move(data_dir)), throttle_(THROTTLE_WINDOW_MS, THROTTLE_PRUNE_ABOVE) {}

fs::path CrashReports::folder() const {
  // Creating the sent sub-folder creates its parents too, and existing folders are no error.
  const fs::path dir = root_ / FOLDER;
  fs::create_directories(dir / SENT_FOLDER);
  return dir;
}

void CrashReports::record(std::string_view kind, std::string_view message, const json& detail,
                          const std::exception* error) noexcept {
  record_guarded([&] {
    if (!admit(kind, message)) return;
    write(kind, message, detail, error ? failure_traceback(*error) : std::string());
  });
}

void CrashReports::record(std::string_view kind, std::string_view message, const json& detail,
                          const std::exception_ptr& error) noexcept {
  record_guarded([&] {
    if (!admit(kind, message)) return;
    write(kind, message, detail, failure_traceback(error));
  });
}

bool CrashReports::admit(std::string_view kind, std::string_view message) {
  return throttle_.admit(std::string(kind) + ":" + first_chars(message, KEY_CHARS), wall_ms());
}

void CrashReports::write(std::string_view kind, std::string_view message, const json& detail,
                         const std::string& traceback) {
  json extra = detail.is_object() ? detail : json::object();
  // Replaces a traceback the caller put in detail; without a failure the caller's own one stays.
  // The end of the text is kept when it is too long.
  if (!traceback.empty()) extra["traceback"] = last_chars(traceback, TRACEBACK_CHARS);
  if (!extra.contains("os")) extra["os"] = os_description();
  const std::string id = new_report_id();
  const std::string at = utc_text(wall_ms());
  const json report = {
      {"id", id},
      {"kind", std::string(kind)},
      {"message", first_chars(message, MESSAGE_CHARS)},
      {"detail", std::move(extra)},
      {"version", std::string(VERSION)},
      {"at", at},
  };
  const fs::path dir = folder();
  // The replace handler matters here: by default dump throws on invalid UTF-8, and the report
  // would be lost.
  write_file_atomic(dir / file_name(at, id),
                    report.dump(2, ' ', false, json::error_handler_t::replace));
  // Runs after the write so that the new file is counted in the limit.
  keep_last(dir, KEEP);
}

std::vector<PendingReport> CrashReports::pending(std::size_t limit) const {
  std::vector<PendingReport> waiting;
  for (const fs::path& file : report_files(folder())) {
    // Checked before reading, so files past the limit are neither parsed nor deleted. Broken files
    // do not use up the limit.
    if (waiting.size() >= limit) break;
    if (auto report = read_report(file)) {
      waiting.push_back({file, std::move(*report)});
    } else {
      std::error_code ec;
      fs::remove(file, ec);
    }
  }
  return waiting;
}

void CrashReports::mark_sent(const std::vector<fs::path>& files) const {
  const fs::path sent = folder() / SENT_FOLDER;
  for (const fs::path& file : files) {
    std::error_code ec;
    // Keeping the file name preserves the time order that keep_last relies on in the sent folder.
    fs::rename(file, sent / file.filename(), ec);
  }
  keep_last(sent, KEEP);
}

json CrashReports::count() const {
  const fs::path dir = folder();
  return {{"bekleyen", report_files(dir).size()},
          {"gonderilen", report_files(dir / SENT_FOLDER).size()}};
}

namespace {

// Serialises changes to the list of recorders; readers go through the atomic pointer and take no
// lock.
std::mutex install_lock;
std::atomic<CrashReports*> current{nullptr};

std::vector<std::unique_ptr<CrashReports>>& installed() {
  // Never destroyed: threads may still record while the process exits.
  static auto* all = new std::vector<std::unique_ptr<CrashReports>>();
  return *all;
}

}  // namespace

void install_crash_reports(std::filesystem::path data_dir) {
  std::lock_guard guard(install_lock);
  installed().push_back(std::make_unique<CrashReports>(std::move(data_dir)));
  // Published only after construction; the release store pairs with the acquire load in
  // crash_reports, so readers see a complete object. Growth of the vector moves the unique_ptrs,
  // not the recorders, so earlier pointers stay valid.
  current.store(installed().back().get(), std::memory_order_release);
}

void uninstall_crash_reports() {
  current.store(nullptr, std::memory_order_release);
}

CrashReports* crash_reports() {
  return current.load(std::memory_order_acquire);
}

}  // namespace market::core
