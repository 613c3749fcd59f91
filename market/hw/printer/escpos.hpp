#pragma once

#include <string_view>

// The ESC/POS commands a receipt is made of.
namespace market::hw::escpos {

using namespace std::string_view_literals;

inline constexpr std::string_view INIT = "\x1B\x40"sv;
inline constexpr std::string_view CP857 = "\x1B\x74\x0D"sv;  // character code table 13
inline constexpr std::string_view BOLD_ON = "\x1B\x45\x01"sv;
inline constexpr std::string_view BOLD_OFF = "\x1B\x45\x00"sv;
inline constexpr std::string_view DOUBLE = "\x1D\x21\x11"sv;  // double width and height
inline constexpr std::string_view NORMAL = "\x1D\x21\x00"sv;
inline constexpr std::string_view CENTER = "\x1B\x61\x01"sv;
inline constexpr std::string_view LEFT = "\x1B\x61\x00"sv;
inline constexpr std::string_view CUT = "\x1D\x56\x41\x03"sv;  // feed 3 units past the cutter, cut
// Pin 2 of the drawer connector: 25 × 2 ms on, 250 × 2 ms off.
inline constexpr std::string_view DRAWER = "\x1B\x70\x00\x19\xFA"sv;

}  // namespace market::hw::escpos
