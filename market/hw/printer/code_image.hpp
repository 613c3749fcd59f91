#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace market::hw {

// Printer dots per module of the DataMatrix images on a receipt `width` characters wide: 4
// from 42 characters on, 3 below.
int code_module(std::size_t width);

// A scanned code on the receipt: centred, the DataMatrix raster of `code` exactly as scanned
// (its group separators included), then the code as text with each group separator (1D)
// shown as a blank, cut to `width`, LF, and left justification again. Throws what the
// DataMatrix encoder throws for a code it cannot draw.
std::string code_block(std::string_view code, std::size_t width);

}  // namespace market::hw
