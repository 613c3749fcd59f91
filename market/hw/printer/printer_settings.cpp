/*
 * Turns the loosely typed `printer` JSON object into a PrinterSettings. The struct starts with its
 * defaults, and printer_settings overwrites the port and width only when whole_setting yields a
 * value, so absent and bad input stay distinct.
 */
#include "market/hw/printer/printer_settings.hpp"

#include <optional>
#include <stdexcept>

#include "market/core/text/json_numbers.hpp"
#include "market/hw/printer/fields.hpp"
#include "market/hw/printer/printer_error.hpp"

namespace market::hw {
namespace {

using nlohmann::json;

// The whole number under `key`; nullopt when it is absent, null, "" or 0, or not a number.
// `ok` says which.
std::optional<std::int64_t> whole_setting(const json& printer, const char* key, bool& ok) {
  // Set afresh on each call, so one flag serves both port and width. An empty result with `ok`
  // true means "use the default"; with `ok` false it means the value is unusable.
  ok = true;
  const auto found = printer.find(key);
  if (found == printer.end() || found->is_null() || *found == "") return std::nullopt;
  if (found->is_boolean()) {
    ok = false;
    return std::nullopt;
  }
  try {
    const std::int64_t value = core::integer_part(*found);
    if (value == 0) return std::nullopt;
    return value;
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }
  // Reached only after one of the two caught exceptions, from text that is no number or a value
  // out of range.
  ok = false;
  return std::nullopt;
}

std::string shown(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

// Compared as a signed 64-bit value before the cast, so -5 gives 48 rather than a huge size, and
// 250 gives 200.
std::size_t receipt_width(std::int64_t width) {
  if (width <= 0) return DEFAULT_WIDTH;
  return width > static_cast<std::int64_t>(MAX_WIDTH) ? MAX_WIDTH : static_cast<std::size_t>(width);
}

PrinterSettings printer_settings(const json& printer) {
  PrinterSettings settings;
  if (!printer.is_object()) return settings;
  settings.type = text_field(printer, "type");
  settings.host = text_field(printer, "host");
  settings.name = text_field(printer, "name");
  // Compares JSON values, so 1 or "true" leaves the drawer shut.
  settings.drawer = printer.value("drawer", json()) == true;

  bool ok = true;
  const auto port = whole_setting(printer, "port", ok);
  if (!ok || (port && (*port < 1 || *port > 65535))) {
    // at() finds the key here, since an absent port is neither flagged nor out of range.
    throw PrinterError("Yazıcı portu geçersiz: " + shown(printer.at("port")) +
                       " (1 ile 65535 arasında bir sayı olmalı)");
  }
  if (port) settings.port = static_cast<int>(*port);

  const auto width = whole_setting(printer, "width", ok);
  if (!ok) throw PrinterError("Yazıcı satır genişliği geçersiz: " + shown(printer.at("width")));
  if (width) settings.width = receipt_width(*width);
  return settings;
}

}  // namespace market::hw
