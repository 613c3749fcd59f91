#pragma once

#include <cstddef>
#include <string>

namespace market::core {

// `count` bytes from the operating system's cryptographically secure source (OpenSSL).
// Throws std::runtime_error when the source fails; never returns weak bytes.
std::string random_bytes(std::size_t count);

// Lowercase hexadecimal digits of `count` random bytes (2 × count characters).
std::string random_hex(std::size_t count);

}  // namespace market::core
