#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "market/hw/printer/network_printer.hpp"

// Printers installed in the operating system. On this shop computer that is the CUPS
// scheduler (the server of CUPS_SERVER, else the local one), the counterpart of the Windows
// spooler: receipts go to it as raw jobs that no filter touches.
namespace market::hw {

// The title every receipt job carries.
inline constexpr const char* JOB_TITLE = "Tavilor Vododa fis";

// Sends `bytes` as one raw job ("application/vnd.cups-raw") titled JOB_TITLE to the queue
// `name`, or to the default queue when `name` is empty. The connection to the scheduler is
// made within `timeout` and every exchange on it is bounded by `timeout`; it is closed in
// every case, and a job that was opened but not completed is cancelled. Throws PrinterError
// with a Turkish message when the scheduler cannot be reached, there is no default queue, or
// the queue refuses the job. Blocks the calling thread; keeps no state.
void send_to_installed(const std::string& name, std::string_view bytes,
                       std::chrono::milliseconds timeout = PRINTER_TIMEOUT);

// The names of the printer queues the scheduler knows (its own and the remote ones it
// connects to), in its order; empty when it cannot be reached or listed. Never throws.
std::vector<std::string> list_windows_printers();

}  // namespace market::hw
