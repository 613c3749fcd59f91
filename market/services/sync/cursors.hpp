#pragma once

#include <cstdint>
#include <string_view>

#include "market/db/session.hpp"

// Where the shop computer's sync client keeps its place in each direction (`kv`, decimal text).
namespace market::services {

// The largest local `seq` the cloud has taken.
inline constexpr std::string_view PUSH_CURSOR_KEY = "push_cursor";
// The cloud cursor of the last page pulled.
inline constexpr std::string_view PULL_CURSOR_KEY = "pull_cursor";

// The cursor stored under `key`; absent, empty or unreadable counts as 0.
std::int64_t read_cursor(db::Session& session, std::string_view key);

}  // namespace market::services
