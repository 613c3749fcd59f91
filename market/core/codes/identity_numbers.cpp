/*
 * Checks and produces numbers that end in a check digit: TCKN and VKN by their own arithmetic,
 * barcodes by the shared GS1 modulo-10 rule. The three barcode validators differ just in length
 * and recompute the last digit from the ones before it. The same routine completes the random
 * in-shop codes, which are offered one at a time to the caller's lookup until one is free.
 */
#include "market/core/codes/identity_numbers.hpp"

#include <array>
#include <random>
#include <stdexcept>

#include "market/core/errors.hpp"
#include "market/core/text/ascii.hpp"

namespace market::core::codes {
namespace {

constexpr int NEW_BARCODE_ATTEMPTS = 20;

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

int digit(std::string_view text, std::size_t index) {
  return text[index] - '0';
}

int floor_mod(int value, int divisor) {
  const int r = value % divisor;
  return r < 0 ? r + divisor : r;
}

// Length and digits must hold before gs1_check_digit runs: it throws on other text, and the
// validators promise not to.
bool valid_gs1_code(std::string_view code, std::size_t length) {
  return code.size() == length && all_digits(code) &&
         gs1_check_digit(code.substr(0, length - 1)) == code.back();
}

}  // namespace

bool valid_tc(std::string_view input) {
  const std::string text = trim(input);
  if (text.size() != 11 || !all_digits(text) || text[0] == '0') return false;
  int odd = 0;
  int even = 0;
  for (std::size_t i = 0; i < 9; ++i) (i % 2 == 0 ? odd : even) += digit(text, i);
  int first_ten = odd + even + digit(text, 9);
  // The difference can be negative: odd 1 and even 36 give -29, whose remainder is -9, and
  // floor_mod turns that into 1.
  return floor_mod(odd * 7 - even, 10) == digit(text, 9) && first_ten % 10 == digit(text, 10);
}

bool valid_vkn(std::string_view input) {
  const std::string text = trim(input);
  if (text.size() != 10 || !all_digits(text)) return false;
  int sum = 0;
  for (int i = 0; i < 9; ++i) {
    const int shifted = (digit(text, static_cast<std::size_t>(i)) + 9 - i) % 10;
    int term = (shifted << (9 - i)) % 9;
    // A shifted value of 9 leaves remainder 0 whatever the power of two, yet counts as 9; a
    // shifted 0 stays 0.
    if (shifted != 0 && term == 0) term = 9;
    sum += term;
  }
  return (10 - sum % 10) % 10 == digit(text, 9);
}

char gs1_check_digit(std::string_view digits) {
  if (!all_digits(digits)) throw std::invalid_argument("check digit of a text that is not digits");
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = 4 - weight;
  }
  // For 123456789012 the sum is 92, so 10 - 2 gives 8. The outer modulo turns 10 into 0.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string ean13_check(std::string_view d12) {
  if (d12.size() != 12) throw std::invalid_argument("EAN-13 check digit needs twelve digits");
  return std::string(1, gs1_check_digit(d12));
}

bool valid_ean8(std::string_view code) {
  return valid_gs1_code(code, 8);
}

bool valid_upca(std::string_view code) {
  return valid_gs1_code(code, 12);
}

bool valid_ean13(std::string_view code) {
  return valid_gs1_code(code, 13);
}

std::string internal_ean13() {
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 9);
  std::string code = "2";
  for (int i = 0; i < 11; ++i) code += static_cast<char>('0' + pick(generator));
  return code + gs1_check_digit(code);
}

std::string new_internal_ean13(const BarcodeTaken& taken) {
  for (int attempt = 0; attempt < NEW_BARCODE_ATTEMPTS; ++attempt) {
    std::string code = internal_ean13();
    if (!taken(code)) return code;
  }
  throw BizError("Barkod üretilemedi");
}

}  // namespace market::core::codes
