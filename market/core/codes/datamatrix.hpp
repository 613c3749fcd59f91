#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace market::core::datamatrix {

// A DataMatrix symbol: rows from top to bottom, each from left to right, 1 for a dark module.
// The whole ECC 200 symbol with its finder and timing patterns, no quiet zone; all rows
// have the same length.
using Matrix = std::vector<std::vector<std::uint8_t>>;

// The square ECC 200 symbol of `text`'s bytes exactly as given: no FNC1 is added, and a
// group separator (1D) is encoded as that character. Throws std::runtime_error with the
// encoder's reason when it cannot encode the text (empty, or too long for any symbol).
Matrix matrix(std::string_view text);

// One-line SVG of `symbol`: `module` pixels per module and a white quiet zone of `quiet`
// modules around it, each dark module one path segment "M{x} {y}h{m}v{m}h-{m}z". Throws
// std::invalid_argument when `module` is below 1 or `quiet` below 0.
std::string draw_svg(const Matrix& symbol, int module = 4, int quiet = 2);

// `draw_svg` of `matrix(text)`.
std::string svg(std::string_view text, int module = 4, int quiet = 2);

// ESC/POS "GS v 0" raster command of `symbol` at `module` printer dots per module, with a
// white border of one module: header 1D 76 30 00 xL xH yL yH (bytes per line and dot rows,
// little-endian), then the rows, top first, leftmost dot in each byte's highest bit. Throws
// std::invalid_argument when `module` is below 1 or the image does not fit the header's
// 16-bit sizes.
std::string draw_escpos_raster(const Matrix& symbol, int module = 5);

// `draw_escpos_raster` of `matrix(text)`.
std::string escpos_raster(std::string_view text, int module = 5);

// Longest `d` the image endpoint draws, in code points.
inline constexpr std::size_t DM_SVG_MAX_CHARS = 200;
// Module size of the image endpoint when its query has no `m`, in pixels.
inline constexpr std::int64_t DM_SVG_DEFAULT_MODULE = 3;

// The image of the DataMatrix endpoint: `svg` of `d` at `m` pixels per module, clamped to
// 1..8, quiet zone 2. Throws HttpError(400) with no text when `d` is empty or longer than
// DM_SVG_MAX_CHARS code points, and std::runtime_error when the encoder refuses `d`.
std::string dm_svg(std::string_view d, std::int64_t m = DM_SVG_DEFAULT_MODULE);

}  // namespace market::core::datamatrix
