#pragma once

#include <nlohmann/json.hpp>

// What the customer sees: the basket the cashier's page last posted, kept in memory for the
// customer window. One state per process, starting empty; never stored.
namespace market::hw {

// The state's keys: `lines` (the basket lines as sent), `total` and `discount` (kuruş),
// `message` (a text shown instead of the basket), `shop` (absent until first sent) and `at`
// (seconds since the epoch, with fraction, of the last update).
//
// For each of `lines`, `total`, `discount`, `message` and `shop` that `changes` holds, takes
// its value as sent (null too); other keys keep their values and any other key of `changes`
// is ignored. `at` becomes now (core::wall_ms). Returns a copy of the whole new state. A
// `changes` that is no object changes only `at`. Safe from any thread: every update and read
// holds the state's one lock throughout, so no reader sees half an update.
nlohmann::json set_display_state(const nlohmann::json& changes);

// A copy of the whole state. Safe from any thread.
nlohmann::json get_display_state();

// Empties the state as a new process has it. For tests.
void reset_display_state();

}  // namespace market::hw
