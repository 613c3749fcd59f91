#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kasa {

// Whether `uri` is an http or https address of another site than `server_address` (scheme,
// host and port compared, default ports filled in). Other schemes and text that is no address
// are not another site. Pure; safe from any thread.
bool is_other_site(std::string_view uri, std::string_view server_address);

// Where a download named `suggested` goes in `folder`: that name without any folder part (an
// empty one becomes "indirilen") when no file has it, else "stem (n)" with the extension, for
// the smallest n from 1 that is free. Reads the folder; creates nothing.
std::filesystem::path free_download_path(const std::filesystem::path& folder,
                                         std::string_view suggested);

}  // namespace kasa
