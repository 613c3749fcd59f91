/*
 * Reads the settings, builds the receipt and sends it, in that order, so nothing reaches the
 * printer when the settings or the document fail.
 */
#include "market/hw/printer/print_receipt.hpp"

#include <exception>
#include <string>

#include "market/core/errors.hpp"
#include "market/hw/printer/receipt.hpp"
#include "market/hw/printer/send.hpp"

namespace market::hw {

void print_receipt(const nlohmann::json& printer, const nlohmann::json& doc,
                   const nlohmann::json& branch, bool open_drawer) {
  try {
    const PrinterSettings settings = printer_settings(printer);
    send(settings, build_receipt(doc, branch, static_cast<std::int64_t>(settings.width),
                                 open_drawer && settings.drawer));
  } catch (const std::exception& failure) {
    // Settings, layout and transport errors all arrive here, so callers see one exception type
    // with the cause appended.
    throw core::BizError(std::string("Yazıcıya ulaşılamadı: ") + failure.what());
  }
}

}  // namespace market::hw
