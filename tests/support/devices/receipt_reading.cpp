/*
 * Takes a receipt byte stream apart for comparison in tests. images_in finds the raster commands,
 * repaints their dots as pictures and passes these to decode; with_images_read uses the offsets
 * and sizes it returns to put a short text in place of each image. shown_lines makes remaining
 * control and non-ASCII bytes visible, while the iconv functions supply expected text bytes.
 */
#include "tests/support/devices/receipt_reading.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>

#include "tests/support/devices/datamatrix_reader.hpp"

namespace market::test {
namespace {

constexpr std::string_view RASTER = "\x1D\x76\x30\x00";
// White paper around the image, in dots.
constexpr int MARGIN = 16;

// Low byte first: the bytes 0x40 0x01 give 64 + 256 = 320. The caller makes sure that at + 1 is
// inside the string.
std::size_t little_endian(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) + 256u * static_cast<unsigned char>(bytes[at + 1]);
}

}  // namespace

std::optional<std::string> iconv_cp857(std::string_view text) {
  const iconv_t converter = iconv_open("CP857", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no CP857";
    return std::nullopt;
  }
  // A CP857 character takes one byte and a UTF-8 character at least one, so the input's length is
  // enough room.
  std::string in(text), out(text.size(), '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  const bool converted = iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!converted) return std::nullopt;
  // room holds the bytes left unused: a two-byte UTF-8 letter becomes one byte, and the other is
  // cut off here.
  out.resize(out.size() - room);
  return out;
}

std::string cp857(std::string_view text) {
  std::optional<std::string> bytes = iconv_cp857(text);
  if (!bytes) ADD_FAILURE() << "not in code page 857: " << text;
  return bytes.value_or("");
}

std::vector<ReceiptImage> images_in(const std::string& stream) {
  std::vector<ReceiptImage> images;
  for (std::size_t at = stream.find(RASTER); at != std::string::npos;
       at = stream.find(RASTER, at + 1)) {
    // The command's header is 8 bytes, with the width in bytes at 4 and the rows at 6. A header or
    // image running past the end stops the search.
    if (at + 8 > stream.size()) break;
    const std::size_t line_bytes = little_endian(stream, at + 4);
    const std::size_t rows = little_endian(stream, at + 6);
    ReceiptImage image{at, 8 + line_bytes * rows, "", 0};
    if (at + image.size > stream.size()) break;
    const int width = static_cast<int>(line_bytes * 8);
    Picture picture(width + 2 * MARGIN, static_cast<int>(rows) + 2 * MARGIN);
    // Stays at the full width when the image has no black dot.
    int first_black = width;
    for (std::size_t y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto byte = static_cast<unsigned char>(stream[at + 8 + y * line_bytes + x / 8]);
        // The highest bit is the leftmost dot: x = 10 is tested in byte 1 with mask 0x20.
        if ((byte & (0x80 >> (x % 8))) == 0) continue;
        picture.blacken(x + MARGIN, static_cast<int>(y) + MARGIN);
        first_black = std::min(first_black, x);
      }
    }
    image.text = decode(picture);
    image.module = first_black;
    images.push_back(image);
    // With the loop's own + 1 the search resumes just behind the image, so image data that looks
    // like a command is not taken for one.
    at += image.size - 1;
  }
  return images;
}

std::string with_images_read(const std::string& stream) {
  std::string out;
  std::size_t done = 0;
  for (const ReceiptImage& image : images_in(stream)) {
    out.append(stream, done, image.offset - done);
    out += "[DM:" + image.text + "/" + std::to_string(image.module) + "]";
    done = image.offset + image.size;
  }
  return out.append(stream, done);
}

std::vector<std::string> shown_lines(std::string_view bytes) {
  // Starting with one line means that empty input gives one empty line, and a final LF leaves an
  // empty line at the end.
  std::vector<std::string> lines(1);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      lines.emplace_back();
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      lines.back() += hex;
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace market::test
