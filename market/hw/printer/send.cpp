/*
 * Chooses the transport for a finished receipt by the settings' type. An empty type, which is what
 * missing settings give, goes to the network printer, where an empty host is refused.
 */
#include "market/hw/printer/send.hpp"

#include "market/hw/printer/installed_printer.hpp"
#include "market/hw/printer/network_printer.hpp"
#include "market/hw/printer/printer_error.hpp"

namespace market::hw {

void send(const PrinterSettings& settings, std::string_view bytes) {
  if (settings.type.empty() || settings.type == "network") {
    send_to_network(settings.host, settings.port, bytes);
  } else if (settings.type == "windows") {
    send_to_installed(settings.name, bytes);
  } else {
    throw PrinterError("Yazıcı ayarlı değil");
  }
}

}  // namespace market::hw
