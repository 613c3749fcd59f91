#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading receipt streams as a printer would, with tools independent of the program: glibc's
// iconv for code page 857 and ZXing for the DataMatrix images.
namespace market::test {

// `text` (UTF-8) in code page 857 by iconv; nullopt when the code page lacks a character.
std::optional<std::string> iconv_cp857(std::string_view text);

// `iconv_cp857` of `text`, failing the test for a character the code page lacks, so
// expectations say "?" themselves where they expect it.
std::string cp857(std::string_view text);

// One raster image ("GS v 0") found in a receipt stream.
struct ReceiptImage {
  std::size_t offset = 0;  // where its command starts
  std::size_t size = 0;    // bytes of command and image
  std::string text;        // what ZXing reads from it on white paper ("" when nothing)
  int module = 0;          // dots per module: how far its first black dot is from the left
};

// Every raster image of `stream`, in order.
std::vector<ReceiptImage> images_in(const std::string& stream);

// `stream` with each raster image replaced by "[DM:{text}/{module}]".
std::string with_images_read(const std::string& stream);

// `bytes` cut at each LF, every byte outside printable ASCII shown as \xNN: lines for a
// readable comparison.
std::vector<std::string> shown_lines(std::string_view bytes);

}  // namespace market::test
