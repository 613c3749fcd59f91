#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace market::launcher {

// What probing one loopback port found.
enum class PortState {
  bos,      // nothing accepts connections there: the own server may start there
  bizim,    // an instance of this program in local mode serves there: use it, start nothing
  baskasi,  // another program holds it: try the next port
};

// "bos", "bizim" or "baskasi".
std::string_view port_state_name(PortState state);

// Ports tried: the first port and the 39 above it, in ascending order (ports above 65535 do
// not exist and are not tried).
inline constexpr int PORT_SCAN = 40;
inline constexpr std::chrono::milliseconds CONNECT_TIMEOUT{300};
inline constexpr std::chrono::milliseconds HEALTH_TIMEOUT{2000};

// Probes `port` on 127.0.0.1: a refused or timed-out connection is "bos"; otherwise an HTTP
// reply to "/api/health" that is a JSON object with `mode` "local" and a `version` key is
// "bizim", and anything else (an error, a time-out, another reply) is "baskasi". Blocks up to
// CONNECT_TIMEOUT plus about HEALTH_TIMEOUT; safe from any thread. Throws std::system_error
// when no socket can be made at all.
PortState probe_port(int port);

struct PortChoice {
  int port = 0;
  PortState state = PortState::bos;
};

// The first port of the scan from `first_port` whose state is "bos" or "bizim". Throws
// std::runtime_error("Boş port bulunamadı") when none qualifies.
PortChoice choose_port(int first_port);

// "http://127.0.0.1:" + port + "/", the address the window shows.
std::string server_address(int port);

}  // namespace market::launcher
