#pragma once

#include <filesystem>
#include <string_view>

namespace market::launcher {

// The running marker in the data directory: {"pid": process id, "baslangic": start time in
// seconds since the Unix epoch, with fraction}. It exists while an instance serves from that
// data directory; one found at start-up means that run ended by a crash, a power cut or a
// forced end.
inline constexpr std::string_view MARKER_FILE = "calisiyor.json";

inline constexpr std::string_view IRREGULAR_SHUTDOWN_MESSAGE =
    "Program önceki açılışta düzgün kapanmadı (elektrik kesintisi / çökme)";
// How much of the old marker's text a report carries, in characters.
inline constexpr std::size_t PREVIOUS_MARKER_CHARS = 500;

// Whether process `pid` is alive and runs the same program file as this process (compared
// through /proc/<pid>/exe and /proc/self/exe). False for a process that cannot be inspected.
bool is_running_instance(long long pid);

// Records a crash report of kind "duzensiz-kapanis" (detail `onceki`: the old marker's first
// PREVIOUS_MARKER_CHARS characters, bytes that are not valid UTF-8 dropped) when the marker of
// `data_dir` exists and does not name a running instance of this program. Call only from a
// process about to start its own server there. Returns whether it found an irregular
// shutdown. Never throws but std::bad_alloc; an unreadable marker counts as irregular.
bool notice_irregular_shutdown(const std::filesystem::path& data_dir);

// The marker of this process, from construction until destruction. The destructor deletes the
// file only while it still names this process, so an instance never removes another's marker;
// a missing file is no error.
class RunningMarker {
 public:
  // Writes the marker atomically with this process's id and core::wall_ms() as start time.
  // Throws std::filesystem::filesystem_error (or std::runtime_error) when it cannot be written.
  explicit RunningMarker(std::filesystem::path data_dir);
  ~RunningMarker();
  RunningMarker(const RunningMarker&) = delete;
  RunningMarker& operator=(const RunningMarker&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace market::launcher
