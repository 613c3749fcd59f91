#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The pole display: a two-line, twenty-character VFD customer display on a serial port.
namespace market::hw {

inline constexpr std::size_t POLE_WIDTH = 20;
// ESC @ (initialise), FF (clear), then both lines back to back: the display wraps to its
// second line after twenty characters.
inline constexpr std::size_t POLE_FRAME_BYTES = 2 + 1 + 2 * POLE_WIDTH;

// The branch's `musteri_ekrani` settings: `port` (empty: no pole display) and `baud` (0,
// empty or absent: 9600).
struct PoleSettings {
  std::string port;
  int baud = 9600;
};

// Reads the settings object; anything but an object (null included) means no pole display.
// A `port` that is no text or a `baud` that is no whole number throws std::invalid_argument.
PoleSettings pole_settings_from(const nlohmann::json& settings);

// The 43-byte frame showing `line1` and `line2`: Turkish letters as their plain Latin
// letters (ğ→g, ş→s, ı→i, İ→I, ...), the lira sign as T, every other character outside
// printable ASCII as "?" (control characters too, so a product name cannot send the display
// a command), each line cut after or padded with blanks to twenty characters. Pure.
std::string vfd_text(std::string_view line1, std::string_view line2);

// Writes the frame of the two lines to the display on `settings.port` (opened at
// `settings.baud`, 8N1, the write given `timeout`) and closes it; nothing is read back. Does
// nothing without a port. One writer at a time per device in this process, so frames of
// simultaneous calls arrive whole, one after the other. Throws SerialError with the serial
// layer's message when the port cannot be opened or written.
void send_vfd(const PoleSettings& settings, std::string_view line1, std::string_view line2,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

}  // namespace market::hw
