#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reading DataMatrix images back with an independent decoder (ZXing), so tests check what a
// scanner would see rather than how the program drew it.
namespace market::test {

// A grey-scale picture, 0 black and 255 white.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 255) {}
  void blacken(int x, int y) { pixels[static_cast<std::size_t>(y * width + x)] = 0; }
};

// What ZXing reads from the picture, as raw bytes; "" when it finds no DataMatrix.
std::string decode(const Picture& picture);

// Paints an SVG of the program's form (its size in `width`/`height`, one square path segment
// "M{x} {y}h{m}v{m}h-{m}z" per dark module) onto a picture of that size.
Picture picture_of_svg(const std::string& svg);

}  // namespace market::test
