#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <spdlog/logger.h>

namespace market {

// Sends every logger of the program to `logs/market.log` in `data_dir` (rotated at 5 MiB,
// three older copies kept) and, with `to_stderr`, to standard error as well. Lines read
// "2026-01-15 09:30:00,123 INFO market: message"; the threshold is INFO. Messages pass through
// core::escape_for_log keeping their line breaks, so whatever a message quotes, the file stays
// valid UTF-8 with no control character but line feeds and tabs. Call once at start, before
// other threads log. Throws when the log folder cannot be created.
void setup_logging(const std::filesystem::path& data_dir, bool to_stderr);

// The logger named `name` ("market", "market.sync", ...), created on first use with the
// program's sinks (standard error alone until `setup_logging` ran). Safe from any thread.
std::shared_ptr<spdlog::logger> logger(const std::string& name);

}  // namespace market
