#pragma once

#include <string_view>

#include "market/hw/printer/printer_settings.hpp"

namespace market::hw {

// Sends one receipt's `bytes` to the printer of `settings`: type "" or "network" over raw TCP
// to `host`:`port` (`send_to_network`), "windows" as a raw job to the installed printer
// `name` or the default one (`send_to_installed`). Throws PrinterError "Yazıcı ayarlı değil"
// for any other type, and whatever those two throw. Keeps no state; blocks the calling thread
// for at most the printer time-out per step.
void send(const PrinterSettings& settings, std::string_view bytes);

}  // namespace market::hw
