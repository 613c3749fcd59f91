/*
 * Checks the limits of hw::build_receipt: control bytes inside names, addresses and footers, odd
 * widths, oversized amounts and overlong shop texts. The tests build a sale with one_line_sale,
 * pass it with a branch to build_receipt and inspect the returned bytes, so no printer takes part.
 * Expected bytes come from the receipt fixtures rather than from the encoder under test, and
 * count_of serves for sequences that must occur a fixed number of times or not at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "market/hw/printer/receipt.hpp"
#include "tests/hw/printer/receipt_fixtures.hpp"
#include "tests/support/devices/receipt_reading.hpp"

namespace market::test {
namespace {

using nlohmann::json;
using namespace receipt;

// Quantities are in thousandths, so 1000 is one piece and the price equals the total. Party,
// payments, lot and codes are left out, which keeps their rows off the receipt until a test adds
// them.
json one_line_sale(const std::string& name, std::int64_t total) {
  return {{"doc_type", "satis"},
          {"no", "STF0811202600003"},
          {"date", "2026-11-08T10:00:00"},
          {"lines",
           {{{"name", name}, {"qty", 1000}, {"unit", "adet"}, {"price", total}, {"total", total}}}},
          {"kdv", 0},
          {"total", total}};
}

// The search resumes one byte after the last hit, so overlapping hits count too: "---" holds "--"
// twice.
std::size_t count_of(const std::string& stream, const std::string& part) {
  std::size_t n = 0;
  for (auto at = stream.find(part); at != std::string::npos; at = stream.find(part, at + 1)) ++n;
  return n;
}

TEST(Receipt, TheDrawerOpensOnlyWhenAskedBeforeAnythingIsPrinted) {
  const json doc = one_line_sale("Ekmek", 1000);
  const std::string closed = hw::build_receipt(doc, bare_shop(), 48, false);
  const std::string opened = hw::build_receipt(doc, bare_shop(), 48, true);
  EXPECT_TRUE(closed.starts_with(INIT + CP857 + CENTER));
  EXPECT_TRUE(opened.starts_with(INIT + CP857 + DRAWER + CENTER));
  // The two streams may differ only by the drawer pulse, placed right after the code page and
  // before the first text.
  EXPECT_EQ(opened, INIT + CP857 + DRAWER + closed.substr(INIT.size() + CP857.size()));
  EXPECT_EQ(count_of(closed, DRAWER), 0u);
  for (const std::string& stream : {closed, opened}) {
    EXPECT_TRUE(stream.ends_with("\n\n\n" + CUT));
    EXPECT_EQ(count_of(stream, CUT), 1u);
  }
}

TEST(Receipt, NoTextOfTheDocumentOrTheBranchCanReachThePrinterAsACommand) {
  const std::string pulse = DRAWER, cut = CUT, init = INIT;
  json doc = one_line_sale("Gübre" + pulse + "25kg", 1000);
  doc["party_id"] = "p1";
  doc["party_name"] = "Ali" + cut + "\tVeli";
  doc["lines"][0]["lot"] = "L1" + init;
  doc["lines"][0]["skt"] = "2027\r01";
  doc["lines"][0]["unit"] = "kg\x1B\x21\x30";
  doc["payments"] = {{{"method", "çek\x1D\x21\x11"}, {"amount", 1000}}};
  json branch = bare_shop();
  branch["name"] = "Şube\x1B\x45\x01";
  // CR LF is a line break here, so this gives two address lines; the form feed must become a
  // question mark.
  branch["address"] = "Cad.\r\nNo: 1\x0C";
  branch["phone"] = "0232\x1B\x61\x01";
  branch["receipt_footer"] = "Teşekkürler" + pulse + "\r\nİyi günler\x7F";

  const std::string stream = hw::build_receipt(doc, branch, 32, false);
  EXPECT_EQ(count_of(stream, DRAWER), 0u);
  // One cut and one reset remain, the receipt's own; those hidden in the customer name and the lot
  // must not add to them.
  EXPECT_EQ(count_of(stream, CUT), 1u);
  EXPECT_EQ(count_of(stream, INIT), 1u);
  EXPECT_EQ(count_of(stream, "\x1B\x21"), 0u);
  EXPECT_EQ(count_of(stream, "\x0C"), 0u);
  EXPECT_EQ(count_of(stream, "\x7F"), 0u);
  EXPECT_EQ(count_of(stream, "\t"), 0u);
  // At 32 characters the 16-character number and the 16-character time leave no room for a blank,
  // so the number loses its final 3.
  const std::string expected =
      INIT + CP857 + CENTER + BOLD_ON + DOUBLE + line("Şube?E?") + NORMAL + BOLD_OFF +
      line("Cad.") + line("No: 1?") + line("Tel: 0232?a?") + BOLD_ON + line("SATIŞ BİLGİ FİŞİ") +
      BOLD_OFF + LEFT + line("STF081120260000 2026-11-08 10:00") + line("Müşteri: Ali?VA??Veli") +
      dashes(32) + line("Gübre?p???25kg") + line("  1 kg?!0 x 10,00 TL    10,00 TL") +
      line("  Lot: L1?@  SKT: 2027?01") + dashes(32) + row("KDV", "0,00 TL", 32) + BOLD_ON +
      DOUBLE + row("TOPLAM", "10,00 TL", 16) + NORMAL + BOLD_OFF + row("çek?!?", "10,00 TL", 32) +
      ending(line("Teşekkürler?p???\nİyi günler?"));
  EXPECT_EQ(shown_lines(stream), shown_lines(expected));
}

TEST(Receipt, AWidthOfZeroOrBelowPrints48CharactersAndNoReceiptIsWiderThan200) {
  const std::pair<std::int64_t, std::size_t> cases[] = {
      {0, 48}, {-1, 48}, {-1000000, 48}, {32, 32}, {200, 200}, {201, 200}, {1000000, 200}};
  for (const auto& [width, characters] : cases) {
    const std::string stream = hw::build_receipt(one_line_sale("Su", 500), bare_shop(), width);
    // Two rules enclose the sale lines; the next check makes sure that no longer run of dashes
    // exists.
    EXPECT_EQ(count_of(stream, "\n" + std::string(characters, '-') + "\n"), 2u) << width;
    EXPECT_EQ(count_of(stream, std::string(characters + 1, '-')), 0u) << width;
  }
}

TEST(Receipt, AmountsEndInTLAndATotalTooWideForItsRowMovesToALineOfItsOwn) {
  const std::string stream =
      hw::build_receipt(one_line_sale("Traktör", 123456789), bare_shop(), 32);
  // A question mark would mean a character without a byte in code page 857, such as the lira sign.
  EXPECT_EQ(count_of(stream, "?"), 0u);
  // The amount takes 15 of the 32 characters and a blank one more, so the left text is cut to 16.
  // The double-width total has 16 columns, too few for 15 plus a blank and a letter, hence two
  // lines.
  const std::string expected_lines = line("Traktör") + line("  1 adet x 1.234 1.234.567,89 TL") +
                                     dashes(32) + row("KDV", "0,00 TL", 32) + BOLD_ON + DOUBLE +
                                     line("TOPLAM") + line(" 1.234.567,89 TL") + NORMAL + BOLD_OFF;
  EXPECT_NE(stream.find(expected_lines), std::string::npos)
      << testing::PrintToString(shown_lines(stream));
}

TEST(Receipt, OnlyTwoAddressLinesAndThreeLinesWorthOfFooterArePrinted) {
  json branch = shop();
  branch["receipt_footer"] = std::string(200, 'x');
  const std::string stream = hw::build_receipt(one_line_sale("Su", 500), branch, 32);
  EXPECT_EQ(count_of(stream, cp857("İZMİR")), 0u);
  EXPECT_NE(stream.find(cp857("\nMerkez / Ödemiş\n")), std::string::npos);
  // The 200 letters are cut to 3 x 32 = 96 and sent without breaks between them; one LF ends the
  // footer and three more come before the cut.
  EXPECT_TRUE(stream.ends_with("\n" + std::string(96, 'x') + "\n\n\n\n" + CUT));
}

}  // namespace
}  // namespace market::test
