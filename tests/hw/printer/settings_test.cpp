/*
 * Checks how hw::printer_settings turns the stored JSON into a PrinterSettings value: defaults,
 * number conversion, limits and refusals. Width and port follow different rules. A width out of
 * range is moved to a usable value, while a port out of range is refused with a PrinterError that
 * repeats the value; only 0, null and empty text stand for the default port.
 */
#include "market/hw/printer/printer_settings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "market/hw/printer/printer_error.hpp"

namespace market::test {
namespace {

using nlohmann::json;

TEST(PrinterSettings, EmptySettingsAreANetworkPrinterOnPort9100At48CharactersWithoutDrawer) {
  // Null, text and an array are not objects, yet they must give the same defaults as an empty
  // object instead of failing.
  for (const json& printer : {json(), json::object(), json("yazici"), json::array()}) {
    const hw::PrinterSettings settings = hw::printer_settings(printer);
    EXPECT_EQ(settings.type, "") << printer;
    EXPECT_EQ(settings.host, "") << printer;
    EXPECT_EQ(settings.port, 9100) << printer;
    EXPECT_EQ(settings.name, "") << printer;
    EXPECT_EQ(settings.width, 48u) << printer;
    EXPECT_FALSE(settings.drawer) << printer;
  }
  const hw::PrinterSettings given = hw::printer_settings({{"type", "windows"},
                                                          {"host", "192.168.1.50"},
                                                          {"name", "Kasa Yazıcısı"},
                                                          {"port", 9101},
                                                          {"width", 32},
                                                          {"drawer", true}});
  EXPECT_EQ(given.type, "windows");
  EXPECT_EQ(given.host, "192.168.1.50");
  EXPECT_EQ(given.name, "Kasa Yazıcısı");
  EXPECT_EQ(given.port, 9101);
  EXPECT_EQ(given.width, 32u);
  EXPECT_TRUE(given.drawer);
}

// Values below 1 become 48, values above 200 become 200. Text holding a number counts as that
// number, and fractions are cut off, so 42.9 gives 42. The largest 64-bit value must also end at
// 200 and not wrap around on the way.
TEST(PrinterSettings, AWidthOfZeroOrBelowIs48AndNoWidthIsAbove200) {
  const std::pair<json, std::size_t> cases[] = {
      {0, 48},       {-1, 48},      {-100000, 48}, {nullptr, 48}, {"", 48},
      {1, 1},        {32, 32},      {"42", 42},    {200, 200},    {201, 200},
      {100000, 200}, {"5000", 200}, {42.9, 42},    {"-7", 48},    {9223372036854775807LL, 200},
  };
  for (const auto& [width, expected] : cases) {
    EXPECT_EQ(hw::printer_settings({{"width", width}}).width, expected) << width;
  }
  // The same limits for a plain integer, without JSON around it.
  EXPECT_EQ(hw::receipt_width(0), 48u);
  EXPECT_EQ(hw::receipt_width(-3), 48u);
  EXPECT_EQ(hw::receipt_width(201), 200u);
}

TEST(PrinterSettings, APortIsANumberFrom1To65535AndAnythingElseIsRefusedInTurkish) {
  // Zero means "not set" and gives 9100, as null and empty text do; -1 is refused below.
  const std::pair<json, int> accepted[] = {{nullptr, 9100}, {"", 9100},     {0, 9100}, {1, 1},
                                           {65535, 65535},  {"9101", 9101}, {631, 631}};
  for (const auto& [port, expected] : accepted) {
    EXPECT_EQ(hw::printer_settings({{"port", port}}).port, expected) << port;
  }
  // The second value is how the message shows the port: text without quotes, other types as JSON,
  // so true reads "true" and the array "[9100]". "91 00" must not pass as 91, and the 20-digit
  // number does not fit into 64 bits.
  const std::pair<json, std::string> refused[] = {
      {65536, "65536"},
      {-1, "-1"},
      {70000, "70000"},
      {"abc", "abc"},
      {"91 00", "91 00"},
      {true, "true"},
      {json::array({9100}), "[9100]"},
      {"99999999999999999999", "99999999999999999999"},
  };
  for (const auto& [port, shown] : refused) {
    try {
      // Type and host are valid, so the port is the only possible cause of the refusal.
      hw::printer_settings({{"type", "network"}, {"host", "127.0.0.1"}, {"port", port}});
      ADD_FAILURE() << "accepted " << port;
    } catch (const hw::PrinterError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Yazıcı portu geçersiz: " + shown + " (1 ile 65535 arasında bir sayı olmalı)");
    }
  }
  // A width that is not a number is refused, unlike a number out of range, which is only adjusted.
  EXPECT_THROW(hw::printer_settings({{"width", "geniş"}}), hw::PrinterError);
}

}  // namespace
}  // namespace market::test
