/*
 * Turns two UTF-8 lines into one fixed-length frame for the pole display and writes it to the
 * serial port. Settings are checked first by pole_settings_from; send_vfd then builds the frame,
 * waits for the device's turn and only then opens the port.
 */
#include "market/hw/display/pole_display.hpp"

#include <array>
#include <stdexcept>

#include "market/core/text/utf8.hpp"
#include "market/hw/port_lock.hpp"
#include "market/hw/serial_port.hpp"

namespace market::hw {
namespace {

struct Plain {
  char32_t letter;
  char ascii;
};

constexpr std::array<Plain, 13> PLAIN_LETTERS{{
    {U'ğ', 'g'},
    {U'ü', 'u'},
    {U'ş', 's'},
    {U'ı', 'i'},
    {U'ö', 'o'},
    {U'ç', 'c'},
    {U'Ğ', 'G'},
    {U'Ü', 'U'},
    {U'Ş', 'S'},
    {U'İ', 'I'},
    {U'Ö', 'O'},
    {U'Ç', 'C'},
    {U'₺', 'T'},
}};

char display_char(char32_t c) {
  // Printable ASCII passes unchanged; 0x7F (DEL) is left out and ends as '?'.
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  for (const Plain& plain : PLAIN_LETTERS) {
    if (plain.letter == c) return plain.ascii;
  }
  return '?';
}

std::string fitted_line(std::string_view text) {
  std::string line;
  for (char32_t c : core::utf8::decode(text)) {
    // Each decoded character adds exactly one byte, so the byte count is also the character count.
    if (line.size() == POLE_WIDTH) break;
    line += display_char(c);
  }
  // "Hos geldiniz" has 12 characters and gets 8 blanks. The frame has no line break, so a shorter
  // first line would pull the second one up into it.
  line.resize(POLE_WIDTH, ' ');
  return line;
}

}  // namespace

PoleSettings pole_settings_from(const nlohmann::json& settings) {
  PoleSettings out;
  if (!settings.is_object()) return out;
  const auto port = settings.find("port");
  if (port != settings.end() && !port->is_null()) {
    if (!port->is_string()) throw std::invalid_argument("port bir metin değil");
    out.port = port->get<std::string>();
  }
  const auto baud = settings.find("baud");
  // An empty text counts as not set, while any other text is refused below.
  if (baud != settings.end() && !baud->is_null() && *baud != "") {
    if (!baud->is_number_integer()) throw std::invalid_argument("baud bir tam sayı değil");
    const auto value = baud->get<std::int64_t>();
    // The bounds also keep the cast to int in range. An unsigned number too large for int64 turns
    // negative in the conversion above and is refused here as well.
    if (value < 0 || value > 4000000) throw std::invalid_argument("baud geçersiz");
    if (value != 0) out.baud = static_cast<int>(value);
  }
  return out;
}

std::string vfd_text(std::string_view line1, std::string_view line2) {
  return "\x1b@\x0c" + fitted_line(line1) + fitted_line(line2);
}

void send_vfd(const PoleSettings& settings, std::string_view line1, std::string_view line2,
              std::chrono::milliseconds timeout) {
  if (settings.port.empty()) return;
  const std::string frame = vfd_text(line1, line2);
  // Declared before the port and so destroyed after it: the next waiting thread gets its turn only
  // when this port object is gone.
  const auto turn = take_port_turn(settings.port);
  SerialPort port(settings.port, settings.baud);
  port.write(frame, timeout);
}

}  // namespace market::hw
