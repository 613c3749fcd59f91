#pragma once

#include <filesystem>
#include <string_view>

namespace market::core {

// Replaces `path` with `content` so that a power cut leaves either the old file or the whole
// new one: the text goes to a temporary name beside it, is flushed to disk, and is renamed
// over `path`. With `owner_only` the file is readable and writable by its owner alone.
// Throws std::filesystem::filesystem_error (or std::runtime_error) on failure, leaving no
// temporary file behind.
void write_file_atomic(const std::filesystem::path& path, std::string_view content,
                       bool owner_only = false);

// The whole content of a file as bytes. Throws std::runtime_error when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace market::core
