#pragma once

#include <nlohmann/json.hpp>

namespace market::hw {

// Prints the receipt of `doc` for `branch` (see `build_receipt`) on the printer of the
// settings object `printer` (see `printer_settings` and `send`), at its `width`; the drawer
// opens only when `open_drawer` is set and the settings' `drawer` is true. Nothing is retried
// or recorded, so a failed print can simply be repeated. Any failure of reading the
// settings, building or sending throws core::BizError "Yazıcıya ulaşılamadı: {reason}".
// Blocks the calling thread while the printer takes the stream.
void print_receipt(const nlohmann::json& printer, const nlohmann::json& doc,
                   const nlohmann::json& branch, bool open_drawer);

}  // namespace market::hw
