/*
 * Checks the path of a text to the pole display: `pole_lines` chooses two lines from the display
 * state, `vfd_text` turns them into one fixed-size frame, and `send_vfd` writes that frame to a
 * serial port. Pseudo terminals stand in for the device, so the tests can read the bytes and the
 * line speed. The last test has many threads share one port and looks for mixed frames.
 */
#include "market/hw/display/pole_display.hpp"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "market/hw/display/pole_lines.hpp"
#include "market/hw/serial_port.hpp"
#include "tests/support/devices/pseudo_terminal.hpp"

namespace market::hw {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Bounds the reading loop of the last test, so lost bytes end in a failure and not in a hang.
constexpr auto PATIENCE = 30s;

std::string padded(std::string text) {
  text.resize(POLE_WIDTH, ' ');
  return text;
}

// Takes the state by value, so the shared `basket` stays unchanged for the other cases.
json with(json state, const char* key, json value) {
  state[key] = std::move(value);
  return state;
}

TEST(PoleFrame, IsInitialiseClearAndTwoLinesOfTwentyCharacters43BytesInAll) {
  const std::string frame = vfd_text("Domates Sal 12,50", "TOPLAM 45,75 TL");
  ASSERT_EQ(frame.size(), 43u);
  // Three command bytes and two lines of 20 make 43. Empty lines are padded too, so the size never
  // depends on the text.
  EXPECT_EQ(frame,
            std::string("\x1b\x40\x0c") + padded("Domates Sal 12,50") + padded("TOPLAM 45,75 TL"));
  EXPECT_EQ(vfd_text("", "").size(), POLE_FRAME_BYTES);
}

TEST(PoleFrame, TextReachesTheDisplayAsPrintableAsciiOnly) {
  // Characters are counted, not bytes: "é" takes two bytes in UTF-8 but becomes one "?", while
  // each stray invalid byte gets its own. The cut to 20 also comes after the conversion, so
  // two-byte letters do not shorten the line.
  const struct {
    const char* text;
    std::string shown;
  } cases[] = {
      {"ŞEKER", "SEKER"},
      {"ğüşıöç ĞÜŞİÖÇ ₺", "gusioc GUSIOC T"},
      {"Café Crème", "Caf? Cr?me"},
      // A name cannot command the display: ESC @ would reset it, FF clear it, CR move it.
      {"Un\x1b@\x0c\r\n\t\x7f", "Un?@?????"},
      {"Zeytinyağı Sızma 5 Litre", "Zeytinyagi Sizma 5 L"},
      {"İİİİİİİİİİİİİİİİİİİİİİ", "IIIIIIIIIIIIIIIIIIII"},
      {"\xff\xfe", "??"},
  };
  for (const auto& c : cases) {
    const std::string frame = vfd_text(c.text, c.text);
    ASSERT_EQ(frame.size(), POLE_FRAME_BYTES) << c.text;
    // Skips the three command bytes; the second line starts at 23.
    EXPECT_EQ(frame.substr(3, POLE_WIDTH), padded(c.shown)) << c.text;
    EXPECT_EQ(frame.substr(3 + POLE_WIDTH), padded(c.shown)) << c.text;
  }
}

TEST(PoleLines, AMessageTheLastBasketLineOrAWelcome) {
  const json basket = {
      {"lines",
       {{{"name", "Ekmek"}, {"total", 1000}}, {{"name", "Domates Salkım Yerli"}, {"total", 1250}}}},
      {"total", 4575},
      {"message", ""}};
  // A non-empty message takes the whole display, and a null one counts as none. Otherwise the last
  // basket line is shown, its name cut to leave room for the amount. Amounts are whole hundredths:
  // 123456 reads 1.234,56 and -5 reads -0,05.
  const struct {
    json state;
    std::string line1, line2;
  } cases[] = {
      {basket, "Domates Sal 12,50", "TOPLAM 45,75 TL"},
      {with(basket, "message", "Kasa kapalı"), "Kasa kapalı", ""},
      {with(basket, "message", nullptr), "Domates Sal 12,50", "TOPLAM 45,75 TL"},
      {{{"lines", {{{"name", "Su"}, {"total", 123456}}}}, {"total", -5}},
       "Su 1.234,56",
       "TOPLAM -0,05 TL"},
      {{{"lines", json::array()}, {"total", 0}}, "Hos geldiniz", ""},
      {{{"lines", nullptr}}, "Hos geldiniz", ""},
  };
  for (const auto& c : cases) {
    const PoleLines lines = pole_lines(c.state);
    EXPECT_EQ(lines.line1, c.line1) << c.state;
    EXPECT_EQ(lines.line2, c.line2) << c.state;
  }
}

// A total must be a whole number, so 12.5 is refused just like a string.
TEST(PoleLines, ValuesOfTheWrongKindAreRefused) {
  for (const json& state : {
           json({{"message", 5}}),
           json({{"lines", "Ekmek"}}),
           json({{"lines", {{{"name", 5}, {"total", 100}}}}}),
           json({{"lines", {{{"name", "Ekmek"}, {"total", "10,00"}}}}}),
           json({{"lines", {{{"name", "Ekmek"}, {"total", 100}}}}, {"total", 12.5}}),
       }) {
    EXPECT_THROW(pole_lines(state), std::invalid_argument) << state;
  }
}

TEST(PoleSettings, PortAndSpeedWithTheirDefaults) {
  EXPECT_EQ(pole_settings_from(nullptr).port, "");
  EXPECT_EQ(pole_settings_from(json::object()).baud, 9600);
  // Zero and an empty string count as not set and give 9600, but a number written as text is an
  // error, as the last check shows.
  EXPECT_EQ(pole_settings_from({{"port", "/dev/ttyUSB0"}, {"baud", 0}}).baud, 9600);
  EXPECT_EQ(pole_settings_from({{"port", "/dev/ttyUSB0"}, {"baud", ""}}).baud, 9600);
  const PoleSettings set = pole_settings_from({{"port", "/dev/ttyUSB0"}, {"baud", 19200}});
  EXPECT_EQ(set.port, "/dev/ttyUSB0");
  EXPECT_EQ(set.baud, 19200);
  EXPECT_THROW(pole_settings_from({{"port", 3}}), std::invalid_argument);
  EXPECT_THROW(pole_settings_from({{"baud", "9600"}}), std::invalid_argument);
}

TEST(SendVfd, WritesTheFrameAtTheSettingsSpeedAndNothingWithoutAPort) {
  test::PseudoTerminal pty;
  send_vfd({"", 9600}, "Hos geldiniz", "");
  send_vfd({pty.device_path(), 19200}, "Hos geldiniz", "");
  // Asks for one byte more than a frame, so an extra byte from either call would show; the call
  // without a port must add nothing.
  EXPECT_EQ(pty.receive(POLE_FRAME_BYTES + 1, 500ms), vfd_text("Hos geldiniz", ""));
  EXPECT_EQ(pty.line_settings().speed, static_cast<unsigned long>(B19200));
  EXPECT_THROW(send_vfd({"/dev/yok-boyle-bir-port", 9600}, "a", "b"), SerialError);
}

// The display's line is slower than the requests that feed it: frames of requests made at the
// same moment wait for the line and must still arrive one whole frame after another.
TEST(SendVfd, FramesOfSimultaneousRequestsArriveWhole) {
  test::PseudoTerminal pty;
  constexpr int WRITERS = 8;
  constexpr int FRAMES_EACH = 250;
  std::set<std::string> sent;
  // Every writer has a frame of its own, so a mix of two frames matches none in the set.
  for (int w = 0; w < WRITERS; ++w) sent.insert(vfd_text("Kasa " + std::to_string(w), "TOPLAM"));
  std::vector<std::thread> writers;
  std::atomic<int> failures = 0;
  for (int w = 0; w < WRITERS; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < FRAMES_EACH; ++i) {
        try {
          send_vfd({pty.device_path(), 9600}, "Kasa " + std::to_string(w), "TOPLAM", 10s);
        } catch (const SerialError&) {
          ++failures;
        }
      }
    });
  }
  // A slow line: small reads with pauses, so the writers find it full.
  std::string received;
  // 8 writers × 250 frames × 43 bytes = 86,000 bytes.
  const std::size_t expected = std::size_t{WRITERS} * FRAMES_EACH * POLE_FRAME_BYTES;
  const auto give_up = std::chrono::steady_clock::now() + PATIENCE;
  while (received.size() < expected && std::chrono::steady_clock::now() < give_up) {
    received += pty.receive(64, 100ms);
    std::this_thread::sleep_for(200us);
  }
  // Joined after the reading loop, because writers facing a full line need someone to drain it
  // before they can finish.
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  ASSERT_EQ(received.size(), expected);
  int torn = 0;
  // The total is exact at this point, so whole frames must start at every multiple of 43.
  for (std::size_t at = 0; at < received.size(); at += POLE_FRAME_BYTES) {
    if (!sent.contains(received.substr(at, POLE_FRAME_BYTES))) ++torn;
  }
  EXPECT_EQ(torn, 0) << "frames cut by another request's bytes";
}

}  // namespace
}  // namespace market::hw
