/*
 * Performs one weighing over a serial port. `read_weight` runs an exchange on a freshly opened
 * port, cuts off an unfinished frame, drops non-ASCII bytes and parses what is left into grams.
 * `scale_read_reply` wraps that for the API and turns serial failures into business errors.
 */
#include "market/hw/scale.hpp"

#include <algorithm>
#include <array>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/hw/serial_port.hpp"
#include "market/hw/weight_text.hpp"

namespace market::hw {
namespace {

constexpr std::size_t READ_CHUNK = 64;
constexpr std::chrono::milliseconds WRITE_TIMEOUT{1000};

struct NamedRequest {
  std::string_view name;
  std::string_view bytes;
};

constexpr std::array<NamedRequest, 4> REQUESTS{{
    {"ENQ", "\x05"},
    {"W", "W"},
    {"P", "P"},
    {"SI", "SI\r\n"},
}};

// Without a request a single line end is not enough: listening may have begun in mid-line, so the
// first line can be a fragment.
bool answer_complete(std::string_view received, bool requested) {
  if (std::count(received.begin(), received.end(), '\n') >= 2) return true;
  if (!requested || received.empty()) return false;
  const char last = received.back();
  return last == '\r' || last == '\n' || last == '\x03';
}

// Once two lines are in, bytes after the last LF are the start of a frame that was cut off
// by the end of the read; a weight read from them would be wrong.
std::string_view complete_lines(std::string_view received) {
  if (std::count(received.begin(), received.end(), '\n') < 2) return received;
  // "1.250\r\n1.250\r\n1.2" keeps its first 14 bytes and loses the trailing "1.2".
  return received.substr(0, received.rfind('\n') + 1);
}

std::string ascii_only(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) <= 0x7F) text += c;
  }
  return text;
}

std::string exchange(const core::scale::Settings& settings, const ScaleTiming& timing) {
  SerialPort port(settings.port, settings.baud);
  port.discard_input();
  const std::string request = request_bytes(settings.request);
  if (!request.empty()) port.write(request, WRITE_TIMEOUT);
  std::string received;
  // The clock starts after the write, which has its own limit. A read begun just before `stop`
  // still runs its full time-out, so the defaults allow about 1800 ms.
  const auto stop = std::chrono::steady_clock::now() + timing.total;
  while (std::chrono::steady_clock::now() < stop) {
    received += port.read(READ_CHUNK, timing.read_timeout);
    if (answer_complete(received, !request.empty())) break;
  }
  return received;
}

}  // namespace

std::string request_bytes(std::string_view request) {
  // Names match exactly, including case: "enq" is sent as those three letters.
  for (const auto& named : REQUESTS) {
    if (named.name == request) return std::string(named.bytes);
  }
  return std::string(request);
}

std::int64_t read_weight(const core::scale::Settings& settings, const ScaleTiming& timing) {
  if (settings.port.empty()) throw SerialError("Terazi portu seçilmemiş (Ayarlar → Donanım)");
  // Trimming comes before parsing, so a cut-off last frame cannot supply the weight.
  const auto grams = parse_weight(ascii_only(complete_lines(exchange(settings, timing))));
  if (!grams) {
    throw SerialError("Teraziden okunabilir ağırlık gelmedi. Port / hız ayarını kontrol edin.");
  }
  return *grams;
}

nlohmann::json scale_read_reply(const nlohmann::json& scale, const ScaleTiming& timing) {
  try {
    return {{"kg", core::qty_float(read_weight(core::scale::settings_from(scale), timing))}};
  } catch (const SerialError& e) {
    throw core::BizError(std::string("Terazi okunamadı: ") + e.what());
  }
}

}  // namespace market::hw
