#pragma once

#include <string>

namespace market::core {

// "YYYY-MM-DDTHH:MM:SS" of a date and time of day, written digit by digit: every new row's
// stamps and the local time are made this way, several times for one sale, and general
// formatting parses its pattern each time. Requires a year between 0 and 9999 and fields in
// their ranges.
std::string date_time_text(int year, unsigned month, unsigned day, long hours, long minutes,
                           long seconds);
// Appends "." and `fraction` in `fraction_digits` digits (at most 8), leading zeros kept.
void append_fraction(std::string& text, long fraction, int fraction_digits);

}  // namespace market::core
