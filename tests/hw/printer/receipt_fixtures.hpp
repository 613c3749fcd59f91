#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

// Documents and expected receipt bytes written out from the printer's byte rules, without the
// program's own encoder or layout.
namespace market::test::receipt {

inline const std::string INIT = "\x1B\x40";
inline const std::string CP857 = std::string("\x1B\x74\x0D");
inline const std::string BOLD_ON = std::string("\x1B\x45\x01");
inline const std::string BOLD_OFF = std::string("\x1B\x45\x00", 3);
inline const std::string DOUBLE = std::string("\x1D\x21\x11");
inline const std::string NORMAL = std::string("\x1D\x21\x00", 3);
inline const std::string CENTER = std::string("\x1B\x61\x01");
inline const std::string LEFT = std::string("\x1B\x61\x00", 3);
inline const std::string CUT = std::string("\x1D\x56\x41\x03");
inline const std::string DRAWER = std::string("\x1B\x70\x00\x19\xFA", 5);

// `utf8` in code page 857 (by iconv), then LF.
std::string line(const std::string& utf8);
// The first `n` characters of `utf8` in code page 857, then LF.
std::string first(const std::string& utf8, std::size_t n);
// A row whose texts fit: left, blanks, right, `width` characters in all, then LF.
std::string row(const std::string& left, const std::string& right, std::size_t width);
std::string dashes(std::size_t width);
// A scanned code's block: centred image (read back as "[DM:{code}/{module}]"), its text with
// group separators as blanks cut to `width`, LF, left again.
std::string code(const std::string& text, std::size_t width);
// What every receipt ends with, after its balance row.
std::string ending(const std::string& footer_bytes);

// A branch with a three-line address, a phone, a dealer permit and a two-line footer.
nlohmann::json shop();
// A branch with nothing but its name.
nlohmann::json bare_shop();

}  // namespace market::test::receipt
