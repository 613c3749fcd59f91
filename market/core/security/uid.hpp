#pragma once

#include <string>

namespace market::core {

// A new random (version 4) UUID in its 36-character lowercase form with hyphens, from the
// cryptographically secure source. Every row id is made this way. Safe from any thread.
std::string uid();

}  // namespace market::core
