#pragma once

#include <filesystem>
#include <string_view>

namespace market::launcher {

inline constexpr std::string_view SILENT_OWNER_MESSAGE =
    "Tavilor Vododa bu bilgisayarda zaten çalışıyor ama yanıt vermiyor. Açık olan programı "
    "kapatıp yeniden deneyin.";

// The port of the server that holds the lock of `data_dir` (app/data_dir_lock.hpp), for a
// launcher that found the folder held and must not start a second server on it. Reads the port
// that the holder recorded and asks "/api/health" there, again on every attempt (the holder may
// not have recorded its port yet, or may still be starting), until a reply with status 200 comes
// or READINESS_WAIT_MS of core::wall_ms() have passed; a failed attempt is followed by
// READINESS_PAUSE. Throws std::runtime_error(SILENT_OWNER_MESSAGE) when the holder never
// answered. Safe from any thread.
int wait_for_folder_owner(const std::filesystem::path& data_dir);

}  // namespace market::launcher
