#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace market::hw {

// How long a printer may take to accept the connection, and each part of the stream.
inline constexpr std::chrono::milliseconds PRINTER_TIMEOUT{8000};

// Sends `bytes` over a raw TCP connection to `host`:`port` (a LAN printer, so any address the
// user typed is connected to as given, loopback and private ones included), then closes it;
// nothing is read back. Every address the name resolves to is tried in turn, each connect
// bounded by `timeout`, and every wait for the printer to take more bytes is bounded by
// `timeout` too. Throws PrinterError with a Turkish message when `host` is empty or cannot
// be resolved, when no address accepts, or when the stream cannot be sent in time. Blocks
// the calling thread; keeps no state.
void send_to_network(const std::string& host, int port, std::string_view bytes,
                     std::chrono::milliseconds timeout = PRINTER_TIMEOUT);

}  // namespace market::hw
