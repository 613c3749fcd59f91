/*
 * Folds, compares and trims text byte by byte through two small helpers; bytes outside ASCII pass
 * through unchanged.
 */
#include "market/core/text/ascii.hpp"

namespace market::core {
namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_space(char c) {
  // The range from tab to carriage return is codes 9 to 13, so it also takes in LF, VT and FF.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  // substr shortens its length to what is there, so a text shorter than the prefix compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

std::string trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace market::core
