#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace market::core::codes {

// Whether `text`, less surrounding white space, is a Turkish citizen identity number (TCKN):
// 11 decimal digits, the first not 0, whose tenth digit is
// ((d1 + d3 + d5 + d7 + d9) × 7 − (d2 + d4 + d6 + d8)) modulo 10, taken as the non-negative
// remainder, and whose eleventh is (d1 + … + d10) modulo 10. Never throws.
bool valid_tc(std::string_view text);

// Whether `text`, less surrounding white space, is a Turkish tax number (VKN): 10 decimal
// digits whose last is the tax office's check digit of the first nine. Never throws.
bool valid_vkn(std::string_view text);

// The GS1 modulo-10 check digit of `digits` (the code without its check digit): weights 3
// and 1 alternate from the rightmost digit, which weighs 3. Serves EAN-8, UPC-A, EAN-13 and
// GTIN-14. Throws std::invalid_argument unless `digits` is one or more decimal digits.
char gs1_check_digit(std::string_view digits);

// The EAN-13 check digit of the first twelve digits `d12`, as a one-character text ("0"
// when the weighted sum is a multiple of 10). Throws std::invalid_argument unless `d12` is
// exactly twelve decimal digits.
std::string ean13_check(std::string_view d12);

// Whether `code` is exactly 8, 12 or 13 decimal digits (nothing trimmed) ending in the right
// check digit. None of them throws.
bool valid_ean8(std::string_view code);
bool valid_upca(std::string_view code);
bool valid_ean13(std::string_view code);

// A new in-shop EAN-13 code: "2", eleven digits drawn uniformly from an ordinary
// (non-cryptographic) random generator, and the check digit. Safe on any thread.
std::string internal_ean13();

// Answers whether a barcode is already used by a product of the organisation.
using BarcodeTaken = std::function<bool(const std::string& barcode)>;

// The first of up to 20 `internal_ean13` codes for which `taken` answers false; `taken` is
// asked once per code, in order. Throws BizError("Barkod üretilemedi") when all 20 are
// taken; whatever `taken` throws passes through.
std::string new_internal_ean13(const BarcodeTaken& taken);

}  // namespace market::core::codes
