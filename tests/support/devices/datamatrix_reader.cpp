/*
 * Turns an SVG drawing into a grey picture and has ZXing read the symbol in it. The two functions
 * meet in Picture: picture_of_svg blackens its pixels, and decode lends them to ZXing through a
 * view that does not own them.
 */
#include "tests/support/devices/datamatrix_reader.hpp"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <regex>

namespace market::test {

std::string decode(const Picture& picture) {
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::DataMatrix);
  const ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height,
                              ZXing::ImageFormat::Lum);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return "";
  return std::string(result.bytes().begin(), result.bytes().end());
}

Picture picture_of_svg(const std::string& svg) {
  std::smatch size;
  EXPECT_TRUE(std::regex_search(svg, size, std::regex(R"re(width="(\d+)" height="(\d+)")re")));
  // EXPECT_TRUE lets the function go on after a failure, and std::stoi would throw on the missing
  // groups.
  if (size.empty()) return Picture(0, 0);
  Picture picture(std::stoi(size[1]), std::stoi(size[2]));
  // The \3 back-references accept squares only: M4 6h2v2h-2z blackens x 4 to 5 and y 6 to 7.
  const std::regex segment(R"(M(\d+) (\d+)h(\d+)v\3h-\3z)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), segment);
       it != std::sregex_iterator(); ++it) {
    const int x0 = std::stoi((*it)[1]), y0 = std::stoi((*it)[2]), m = std::stoi((*it)[3]);
    for (int y = y0; y < y0 + m; ++y) {
      for (int x = x0; x < x0 + m; ++x) picture.blacken(x, y);
    }
  }
  return picture;
}

}  // namespace market::test
