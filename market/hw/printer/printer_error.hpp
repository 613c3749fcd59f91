#pragma once

#include <stdexcept>

namespace market::hw {

// A failure of the receipt printer or of its settings, with a Turkish message fit to show
// the user.
struct PrinterError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace market::hw
