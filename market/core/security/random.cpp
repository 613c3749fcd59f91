/*
 * Draws random bytes from OpenSSL and can write them as hexadecimal; the hex form gets its bytes
 * from the plain form, so a failed draw leaves both as the same exception.
 */
#include "market/core/security/random.hpp"

#include <openssl/rand.h>

#include <stdexcept>

namespace market::core {

std::string random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (count > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("secure random source failed");
  }
  return bytes;
}

std::string random_hex(std::size_t count) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (unsigned char c : random_bytes(count)) {
    // High half first: byte 0x3a gives "3a".
    out += digits[c >> 4];
    out += digits[c & 0x0f];
  }
  return out;
}

}  // namespace market::core
