#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace market::hw {

// Characters per line when the settings give none, and the widest line a receipt is laid out
// for.
inline constexpr std::size_t DEFAULT_WIDTH = 48;
inline constexpr std::size_t MAX_WIDTH = 200;
inline constexpr int DEFAULT_PORT = 9100;

// The receipt printer of a branch, read from the `printer` object of its settings.
struct PrinterSettings {
  std::string type;  // "" or "network": a raw TCP printer; "windows": an installed printer
  std::string host;  // the network printer's address, as the user typed it
  int port = DEFAULT_PORT;
  std::string name;  // the installed printer's queue; "" for the default queue
  std::size_t width = DEFAULT_WIDTH;
  bool drawer = false;  // open the cash drawer when a stored document is printed
};

// The characters per line of a receipt for a `width` setting: 0 or below counts as
// DEFAULT_WIDTH, and nothing is wider than MAX_WIDTH.
std::size_t receipt_width(std::int64_t width);

// The settings of the `printer` object (null or anything but an object counts as empty).
// `port` and `width` are whole numbers or their digits as text; absent, null, "" and 0 take
// the defaults, and a width goes through `receipt_width`. Only `drawer` true opens the
// drawer. Throws PrinterError with a Turkish message for a port outside 1–65535 or one that
// is not a number, and for a width that is not a number. Pure.
PrinterSettings printer_settings(const nlohmann::json& printer);

}  // namespace market::hw
