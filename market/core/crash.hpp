#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/core/security/throttle.hpp"

namespace market::core {

// One waiting report: its file and its parsed content.
struct PendingReport {
  std::filesystem::path path;
  nlohmann::json report;
};

// The crash-report folder of one data directory: unexpected failures are written there as
// small JSON files, one per report, which the sync cycle later uploads and moves to the sent
// sub-folder.
//
// A report file holds one JSON object, UTF-8 with non-ASCII characters as they are:
//   id       32 lowercase hex digits of a random version-4 UUID
//   kind     the report kind ("sunucu", "arayuz", "komut", "cokme", "duzensiz-kapanis")
//   message  the first MESSAGE_CHARS characters of the message
//   detail   the caller's object, plus `traceback` (the last TRACEBACK_CHARS characters of the
//            failure's text and the recording point's stack) when a failure was given, plus
//            `os` (system name, release, version, machine) unless the caller set `os`
//   version  the program version
//   at       UTC time of recording, "YYYY-MM-DDTHH:MM:SS+00:00", from wall_ms()
// Its name is `at`'s first 19 characters without ":", "-", the first 8 digits of `id` and
// ".json" (2026-01-15T093000-1a2b3c4d.json), so names sort in time order. Reports are written
// to a temporary name (never ending in ".json") and renamed, so a report is listed only
// whole. Text that is not valid UTF-8 is stored with U+FFFD in place of the bad bytes.
//
// Thread-safe: every member may be called from any thread at any time. The object must
// outlive the calls; the folder is created (with "gonderildi") whenever it is used.
class CrashReports {
 public:
  static constexpr std::string_view FOLDER = "hata-raporlari";
  static constexpr std::string_view SENT_FOLDER = "gonderildi";
  // Most report files kept in the folder, and separately in the sent folder.
  static constexpr std::size_t KEEP = 200;
  // A report whose key (kind, ":", first KEY_CHARS characters of the message) was recorded
  // less than this long ago by this object is dropped.
  static constexpr std::int64_t THROTTLE_WINDOW_MS = 60'000;
  // The throttle table forgets keys older than the window once it holds more keys than this.
  static constexpr std::size_t THROTTLE_PRUNE_ABOVE = 1000;
  // The default `limit` of `pending`: one upload.
  static constexpr std::size_t BATCH = 50;
  static constexpr std::size_t KEY_CHARS = 200;
  static constexpr std::size_t MESSAGE_CHARS = 2000;
  static constexpr std::size_t TRACEBACK_CHARS = 8000;

  // Reports of `data_dir`, in its folder FOLDER. Touches no file yet.
  explicit CrashReports(std::filesystem::path data_dir);

  // The report folder, created with its sent sub-folder when missing. Throws
  // std::filesystem::filesystem_error when it cannot be created.
  std::filesystem::path folder() const;

  // Writes a report unless its key is throttled, then deletes all but the last KEEP reports
  // by name. `detail` should be a JSON object; null (the default) counts as empty and any other
  // value is replaced by an empty object. Never throws and never logs: a report that cannot be
  // written (full disk, unwritable folder) is lost silently. The key's time is noted before
  // writing, so a lost report still throttles its key.
  void record(std::string_view kind, std::string_view message,
              const nlohmann::json& detail = nlohmann::json(),
              const std::exception* error = nullptr) noexcept;
  // The same with a captured failure, for catch (...) blocks and terminate handlers: pass
  // std::current_exception(). An empty pointer means no failure.
  void record(std::string_view kind, std::string_view message, const nlohmann::json& detail,
              const std::exception_ptr& error) noexcept;

  // Up to `limit` waiting reports, oldest first. A ".json" file that cannot be read, is not
  // JSON, or is not a JSON object is deleted and skipped. Throws
  // std::filesystem::filesystem_error when the folder cannot be created or listed.
  std::vector<PendingReport> pending(std::size_t limit = BATCH) const;

  // Moves each file into the sent folder under its own name (a file that cannot be moved is
  // left where it is), then deletes all but the last KEEP files there by name. Throws
  // std::filesystem::filesystem_error when the folders cannot be created or listed.
  void mark_sent(const std::vector<std::filesystem::path>& files) const;

  // {"bekleyen": waiting report files, "gonderilen": files in the sent folder}. Throws
  // std::filesystem::filesystem_error when the folders cannot be created or listed.
  nlohmann::json count() const;

 private:
  // The throttle's answer for the key of (kind, message) now.
  bool admit(std::string_view kind, std::string_view message);
  void write(std::string_view kind, std::string_view message, const nlohmann::json& detail,
             const std::string& traceback);

  const std::filesystem::path root_;
  Throttle throttle_;
};

// The process-wide recorder, for code that has no data directory at hand (request error
// handlers, thread and terminate hooks). Installing makes a new recorder for `data_dir`
// current; recorders once installed stay alive until the process ends, so a pointer taken
// from crash_reports() never dangles, even in threads still running at exit. Thread-safe.
void install_crash_reports(std::filesystem::path data_dir);

// Makes crash_reports() null again (the recorder itself stays alive). Thread-safe.
void uninstall_crash_reports();

// The current recorder, or null when none is installed (the cloud installs none).
CrashReports* crash_reports();

}  // namespace market::core
