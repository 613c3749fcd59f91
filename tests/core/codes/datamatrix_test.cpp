/*
 * Checks DataMatrix output by round trip and by exact bytes. A text goes through the encoder and a
 * drawing call, the SVG or raster result is turned back into a Picture, and decode must return the
 * original bytes, so encoding and drawing are tested together. Small hand-made matrices given
 * straight to draw_svg and draw_escpos_raster pin the markup and bit order without involving the
 * encoder. The limits on module size and text length are tested through dm_svg.
 */
#include "market/core/codes/datamatrix.hpp"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "market/core/errors.hpp"
#include "tests/support/devices/datamatrix_reader.hpp"

namespace dm = market::core::datamatrix;

namespace {

using market::test::decode;
using market::test::Picture;
using market::test::picture_of_svg;

// The casts to an unsigned byte matter: where char is signed, a byte of 0x80 or more would turn
// negative and spoil the result. Bytes 0x24 0x00 give 36.
int little_endian(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

// Paints the raster command's dots, checking its header against its length.
Picture picture_of_raster(const std::string& raster) {
  const int line_bytes = little_endian(raster, 4);
  const int rows = little_endian(raster, 6);
  EXPECT_EQ(raster.size(), 8u + static_cast<std::size_t>(line_bytes * rows));
  Picture picture(line_bytes * 8, rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < line_bytes * 8; ++x) {
      const auto byte =
          static_cast<std::uint8_t>(raster[8 + static_cast<std::size_t>(y * line_bytes + x / 8)]);
      if (byte & (0x80 >> (x % 8))) picture.blacken(x, y);
    }
  }
  return picture;
}

// The separator stands in a literal of its own because a hex escape takes every hex digit after
// it; joined to the next piece it would swallow 17271231.
const std::string GS1_SCAN =
    "0108690000000017"
    "21ABC123"
    "\x1d"
    "17271231"
    "10LOT42";

// The texts cover a single digit, plain ASCII, a control character, mixed multi-byte UTF-8, and
// 200 characters in both one-byte and two-byte form, the last being 400 bytes.
const std::string TEXTS[] = {
    "1",
    "HELLO WORLD",
    GS1_SCAN,
    "Şeker 1 kg: 45,90 ₺",
    std::string(200, 'x'),
    [] {
      std::string s;
      for (int i = 0; i < 200; ++i) s += "ğ";
      return s;
    }(),
};

}  // namespace

TEST(DataMatrix, SymbolsReadBackToTheirExactBytes) {
  for (const auto& text : TEXTS) {
    const dm::Matrix symbol = dm::matrix(text);
    // This must stop the test, since front() on an empty matrix is undefined.
    ASSERT_FALSE(symbol.empty());
    EXPECT_EQ(symbol.size(), symbol.front().size()) << "square symbols only";
    for (const auto& row : symbol) ASSERT_EQ(row.size(), symbol.front().size());
    EXPECT_EQ(decode(picture_of_svg(dm::svg(text))), text) << "svg of " << text;
    EXPECT_EQ(decode(picture_of_raster(dm::escpos_raster(text, 3))), text) << "raster of " << text;
  }
}

TEST(DataMatrix, GroupSeparatorIsEncodedAsACharacterNotAsFnc1) {
  // ZXing reports FNC1-led symbols as GS1 with symbology identifier ]d2; a plain symbol is ]d1.
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::DataMatrix);
  const Picture picture = picture_of_svg(dm::svg(GS1_SCAN));
  // The view only points at the pixels, so picture has to stay alive until ReadBarcode returns.
  const ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height,
                              ZXing::ImageFormat::Lum);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  ASSERT_TRUE(result.isValid());
  EXPECT_NE(result.contentType(), ZXing::ContentType::GS1);
  EXPECT_EQ(std::string(result.bytes().begin(), result.bytes().end()), GS1_SCAN);
}

// Both an empty text and one beyond the capacity of the largest symbol must throw; callers never
// get an empty matrix to draw.
TEST(DataMatrix, EncoderRefusalIsAnError) {
  EXPECT_THROW(dm::matrix(""), std::runtime_error);
  EXPECT_THROW(dm::matrix(std::string(5000, 'x')), std::runtime_error);
}

TEST(DataMatrixSvg, DrawsOneSquarePerDarkModuleInRowOrder) {
  // With the default module of 4 and quiet zone of 2, three columns and two rows measure (3 + 4) *
  // 4 = 28 by (2 + 4) * 4 = 24. The dark module in column 2 of row 0 starts at x = (2 + 2) * 4 =
  // 16, y = 8.
  const dm::Matrix symbol = {{1, 0, 1}, {0, 1, 0}};
  EXPECT_EQ(
      dm::draw_svg(symbol),
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 28 24" width="28" )"
      R"(height="24" shape-rendering="crispEdges"><rect width="100%" height="100%" )"
      R"(fill="#fff"/><path fill="#000" d="M8 8h4v4h-4zM16 8h4v4h-4zM12 12h4v4h-4z"/></svg>)");
  EXPECT_EQ(dm::draw_svg({{1}}, 1, 0),
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1" width="1" height="1" )"
            R"(shape-rendering="crispEdges"><rect width="100%" height="100%" fill="#fff"/>)"
            R"(<path fill="#000" d="M0 0h1v1h-1z"/></svg>)");
  EXPECT_THROW(dm::draw_svg(symbol, 0, 2), std::invalid_argument);
  EXPECT_THROW(dm::draw_svg(symbol, 4, -1), std::invalid_argument);
}

TEST(DataMatrixSvg, MeasuresTheSymbolPlusItsQuietZone) {
  const dm::Matrix symbol = dm::matrix("HELLO WORLD");
  const auto columns = symbol.front().size(), rows = symbol.size();
  const std::string svg = dm::svg("HELLO WORLD");
  // The added 4 is two quiet modules on either side; the factor 4 is the default module size.
  const std::string w = std::to_string((columns + 4) * 4), h = std::to_string((rows + 4) * 4);
  EXPECT_NE(svg.find(R"(viewBox="0 0 )" + w + " " + h + R"(" width=")" + w + R"(" height=")" + h),
            std::string::npos);
  // The top-left module of every DataMatrix is dark: the finder's corner.
  EXPECT_NE(svg.find(R"(d="M8 8h4v4h-4z)"), std::string::npos);
  EXPECT_EQ(svg.find('\n'), std::string::npos);
  EXPECT_EQ(dm::svg("HELLO WORLD"), svg) << "the same text always draws the same image";
}

TEST(DataMatrixEndpointImage, ClampsTheModuleAndRefusesEmptyOrLongText) {
  // Reads the module size from the first path step, such as 3 from h3v3. If nothing matched, stoi
  // would throw on the empty group and fail the test.
  const auto module_of = [](const std::string& svg) {
    std::smatch m;
    std::regex_search(svg, m, std::regex(R"(h(\d+)v)"));
    return std::stoi(m[1]);
  };
  struct Case {
    std::int64_t m;
    int module;
  };
  // Sizes are held within 1 to 8. The 64-bit extremes show that clamping comes before any
  // narrowing: INT64_MAX cut to 32 bits would be -1 and end up as 1 instead of 8.
  for (const Case c : {Case{3, 3}, Case{20, 8}, Case{8, 8}, Case{1, 1}, Case{0, 1}, Case{-7, 1},
                       Case{INT64_MAX, 8}, Case{INT64_MIN, 1}}) {
    EXPECT_EQ(module_of(dm::dm_svg("X", c.m)), c.module) << c.m;
  }
  EXPECT_EQ(dm::dm_svg("X"), dm::svg("X", 3, 2)) << "module 3 and quiet zone 2 by default";

  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "ş";
  EXPECT_NO_THROW(dm::dm_svg(wide, 3)) << "200 characters of two bytes each are allowed";
  // The last text has 201 characters in 401 bytes, one character over the limit.
  for (const std::string& refused : {std::string(), std::string(201, 'x'), wide + "x"}) {
    try {
      dm::dm_svg(refused, 3);
      ADD_FAILURE() << "accepted " << refused.size() << " bytes";
    } catch (const market::core::HttpError& e) {
      EXPECT_EQ(e.status, 400);
    }
  }
}

TEST(DataMatrixRaster, TenByTenSymbolAtThreeDotsPerModule) {
  const dm::Matrix symbol = dm::matrix("1");
  ASSERT_EQ(symbol.size(), 10u);
  ASSERT_EQ(symbol.front().size(), 10u);
  const std::string raster = dm::draw_escpos_raster(symbol, 3);
  // Ten modules plus one quiet module per side make 12 * 3 = 36 dots, rounded up to 5 bytes per
  // line, and 36 (0x24) lines: 180 data bytes. The explicit length 8 is needed because the literal
  // contains zero bytes.
  EXPECT_EQ(raster.substr(0, 8), std::string("\x1d\x76\x30\x00\x05\x00\x24\x00", 8));
  ASSERT_EQ(raster.size(), 8u + 180u);
  const Picture picture = picture_of_raster(raster);
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 40; ++x) {
      // On the right, the border takes in the quiet zone (33 to 35) and the padding bits (36 to
      // 39), which must stay white too.
      const bool border = y < 3 || y >= 33 || x < 3 || x >= 33;
      const bool dark = picture.pixels[static_cast<std::size_t>(y * 40 + x)] == 0;
      if (border) {
        EXPECT_FALSE(dark) << x << "," << y;
      } else {
        EXPECT_EQ(
            dark,
            symbol[static_cast<std::size_t>(y / 3 - 1)][static_cast<std::size_t>(x / 3 - 1)] == 1)
            << x << "," << y;
      }
    }
  }
}

TEST(DataMatrixRaster, LeftmostDotIsTheHighestBitAndSizesAreChecked) {
  const std::string raster = dm::draw_escpos_raster({{1}}, 1);
  // 3 × 3 dots in one byte per line; only the middle dot of the middle line is black.
  EXPECT_EQ(raster, std::string("\x1d\x76\x30\x00\x01\x00\x03\x00\x00\x40\x00", 11));
  EXPECT_THROW(dm::draw_escpos_raster({{1}}, 0), std::invalid_argument);
  // Three modules of 30000 dots are 90000 lines, more than the header's two-byte count can hold.
  EXPECT_THROW(dm::draw_escpos_raster({{1}}, 30000), std::invalid_argument);
}
