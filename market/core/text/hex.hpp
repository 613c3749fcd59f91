#pragma once

#include <string>
#include <string_view>

namespace market::core {

// Two lowercase hexadecimal digits per byte of `bytes`, most significant digit first.
std::string hex_lower(std::string_view bytes);

}  // namespace market::core
