/*
 * Tells a run that ended normally from one that did not, by a small JSON file holding the process
 * id. A start first calls notice_irregular_shutdown to examine what an earlier run left, then
 * builds a RunningMarker, which overwrites it. In the reverse order the check would find this
 * process's own id and report nothing.
 */
#include "market/launcher/running_marker.hpp"

#include <unistd.h>

#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "market/core/atomic_file.hpp"
#include "market/core/crash.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/wall_clock.hpp"

namespace market::launcher {
namespace {

namespace fs = std::filesystem;

std::optional<long long> marker_pid(const std::string& text) {
  const auto marker = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!marker.is_object()) return std::nullopt;
  const auto pid = marker.find("pid");
  if (pid == marker.end() || !pid->is_number_integer()) return std::nullopt;
  return pid->get<long long>();
}

// Keeps two cases apart: nullopt when no file is found, an empty string when one exists but cannot
// be read. The empty string holds no pid, so the caller treats it as irregular.
std::optional<std::string> read_if_present(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  try {
    return core::read_file(file);
  } catch (const std::exception&) {
    return std::string();
  }
}

}  // namespace

bool is_running_instance(long long pid) {
  if (pid <= 0) return false;
  std::error_code ec;
  // Process ids are reused, so a stale marker's id may now belong to an unrelated program;
  // comparing the executables rules that out.
  const fs::path other = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return false;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return !ec && other == self;
}

bool notice_irregular_shutdown(const fs::path& data_dir) {
  const auto previous = read_if_present(data_dir / MARKER_FILE);
  if (!previous) return false;
  const auto pid = marker_pid(*previous);
  if (pid && is_running_instance(*pid)) return false;
  if (auto* reports = core::crash_reports()) {
    const std::string onceki =
        core::first_chars(core::valid_utf8_only(*previous), PREVIOUS_MARKER_CHARS);
    reports->record("duzensiz-kapanis", IRREGULAR_SHUTDOWN_MESSAGE, {{"onceki", onceki}});
  }
  return true;
}

RunningMarker::RunningMarker(fs::path data_dir) : path_(std::move(data_dir) / MARKER_FILE) {
  const nlohmann::json marker = {{"pid", static_cast<long long>(::getpid())},
                                 {"baslangic", static_cast<double>(core::wall_ms()) / 1000.0}};
  core::write_file_atomic(path_, marker.dump());
}

RunningMarker::~RunningMarker() {
  const auto current = read_if_present(path_);
  // An empty optional is unequal to the id, so a marker that cannot be parsed stays in place too.
  if (!current || marker_pid(*current) != static_cast<long long>(::getpid())) return;
  std::error_code ec;
  fs::remove(path_, ec);
}

}  // namespace market::launcher
