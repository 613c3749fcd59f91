#pragma once

#include <string>
#include <string_view>

namespace market::hw {

// UTF-8 `text` as printer bytes of code page 857 (PC857, Turkish), one byte per character, so
// that a cut by bytes of the result is a cut by characters. Line feed stays a line feed and a
// CR LF pair becomes one line feed; every other control character (C0, DEL, C1), every
// character that code page 857 lacks and every byte that is not well-formed UTF-8 becomes "?",
// so no text a user typed can reach the printer as a command. Pure; safe from any thread.
std::string to_cp857(std::string_view text);

}  // namespace market::hw
