#include "market/core/text/base64_decode.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

#include "market/core/text/base64.hpp"

namespace market::core {
namespace {

bool url_safe_alphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::optional<std::string> base64url_decode(std::string_view text) {
  if (text.size() % 4 == 1 || text.size() > INT_MAX / 2) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), url_safe_alphabet)) return std::nullopt;

  std::string standard(text);
  std::replace(standard.begin(), standard.end(), '-', '+');
  std::replace(standard.begin(), standard.end(), '_', '/');
  const std::size_t padding = (4 - standard.size() % 4) % 4;
  standard.append(padding, '=');

  std::string bytes(standard.size() / 4 * 3, '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                      reinterpret_cast<const unsigned char*>(standard.data()),
                                      static_cast<int>(standard.size()));
  if (written < 0) return std::nullopt;
  // EVP_DecodeBlock counts the zero bytes that padding stands for.
  bytes.resize(static_cast<std::size_t>(written) - padding);
  // Re-encoding rejects texts whose unused trailing bits are set, so one byte string has
  // exactly one accepted text.
  if (base64url_encode(bytes) != text) return std::nullopt;
  return bytes;
}

}  // namespace market::core
