/*
 * Runs hw::read_weight against a pseudo terminal that plays the scale, and checks the request
 * sent, the weight in grams and the error messages. The reading runs in a second thread through
 * weigh, while the test thread answers as the scale. The order matters: input sent before the port
 * is opened counts as stale and is discarded, so a test first waits for the request bytes, or for
 * the input to be drained, before it sends an answer. The last test covers the JSON reply built on
 * top of the reading.
 */
#include "market/hw/scale.hpp"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <future>
#include <string>

#include "market/core/errors.hpp"
#include "market/hw/serial_port.hpp"
#include "tests/support/devices/pseudo_terminal.hpp"
#include "tests/support/temp_dir.hpp"

using namespace std::chrono_literals;
namespace hw = market::hw;
namespace scale = market::core::scale;
using market::test::PseudoTerminal;

namespace {

// Generous limits: a passing test never waits for them, a failing one ends.
constexpr auto PATIENCE = 5s;
// A budget the early stops must beat; a test that waited it out has already failed.
const hw::ScaleTiming LONG_READ{50ms, 30s};
// For readings that are expected to fail; those without an answer run until the 150 ms are over.
const hw::ScaleTiming SHORT_READ{20ms, 150ms};

scale::Settings on(const PseudoTerminal& pty, std::string request, int baud = 9600) {
  scale::Settings settings;
  settings.port = pty.device_path();
  settings.request = std::move(request);
  settings.baud = baud;
  return settings;
}

// Captures copies, because callers pass temporary settings that are gone before the thread has
// finished.
std::future<std::int64_t> weigh(const scale::Settings& settings, const hw::ScaleTiming& timing) {
  return std::async(std::launch::async, [=] { return hw::read_weight(settings, timing); });
}

// Catches SerialError only, so another kind of exception fails the test. "no failure" matches none
// of the expected messages.
std::string failure_of(const scale::Settings& settings,
                       const hw::ScaleTiming& timing = SHORT_READ) {
  try {
    hw::read_weight(settings, timing);
  } catch (const hw::SerialError& e) {
    return e.what();
  }
  return "no failure";
}

// Sends `late` only when the reading is still going on after PATIENCE, so a reading that
// does not stop by itself at the right moment picks up the wrong weight.
std::int64_t result_unless_it_keeps_reading(PseudoTerminal& pty, std::future<std::int64_t>& reading,
                                            const std::string& late) {
  if (reading.wait_for(PATIENCE) != std::future_status::ready) pty.send(late);
  return reading.get();
}

}  // namespace

// Names are matched exactly: "ENQ" becomes the single byte 05 and "SI" gains CR LF, while "enq"
// goes out as three letters. Text outside ASCII is sent as its UTF-8 bytes.
TEST(RequestBytes, NamedRequestsHaveTheirBytesAndOtherTextIsSentAsItIs) {
  struct Case {
    std::string request;
    std::string bytes;
  };
  const Case cases[] = {{"", ""},       {"ENQ", "\x05"},       {"W", "W"},
                        {"P", "P"},     {"SI", "SI\r\n"},      {"READ\r", "READ\r"},
                        {"enq", "enq"}, {"ağırlık", "ağırlık"}};
  for (const auto& c : cases) EXPECT_EQ(hw::request_bytes(c.request), c.bytes) << c.request;
}

TEST(ScaleRead, SendsTheRequestAfterDiscardingStaleInputAndReadsTheAnswer) {
  for (const std::string request : {"W", "ENQ", "SI", "P", "GET"}) {
    PseudoTerminal pty;
    pty.send("ST,GS,+  9.999kg\r\n");
    // Without this wait the stale line might arrive only after the port was opened, and would then
    // be taken for an answer.
    ASSERT_TRUE(pty.wait_input_pending(PATIENCE));
    auto reading = weigh(on(pty, request), LONG_READ);
    const std::string expected = hw::request_bytes(request);
    // Once the request has arrived the stale input is already gone, so the answer sent next cannot
    // be discarded with it.
    EXPECT_EQ(pty.receive(expected.size(), PATIENCE), expected);
    // Unstable now: the stale stable reading would win if it had not been discarded.
    pty.send("US,GS,+  1.250kg\r\n");
    EXPECT_EQ(result_unless_it_keeps_reading(pty, reading, "ST,GS,+  7.000kg\r\n"), 1250)
        << request;
  }
}

// With a request, one terminator is enough: ETX, a lone CR or a lone LF. The third answer also has
// a decimal comma. Had the reading gone on, it would pick up the 7.000 sent late.
TEST(ScaleRead, AfterARequestAnAnswerEndingInCrLfOrEtxIsComplete) {
  for (const std::string answer : {"\x02 1.250\x03", "ST 1.250\r", "ST 1,250 kg\n"}) {
    PseudoTerminal pty;
    auto reading = weigh(on(pty, "W"), LONG_READ);
    ASSERT_EQ(pty.receive(1, PATIENCE), "W");
    pty.send(answer);
    EXPECT_EQ(result_unless_it_keeps_reading(pty, reading, "ST 7.000\r\n\r\n"), 1250);
  }
}

TEST(ScaleRead, StreamingScaleEndsAfterTwoLinesAndIgnoresAnUnfinishedThird) {
  PseudoTerminal pty;
  pty.send("ST,GS,+  9.999kg\r\n");
  ASSERT_TRUE(pty.wait_input_pending(PATIENCE));
  auto reading = weigh(on(pty, ""), LONG_READ);
  // Without a request there are no bytes to wait for, so the drained input is the sign that the
  // port is open and the lines below will count.
  ASSERT_TRUE(pty.wait_input_drained(PATIENCE)) << "stale input was not discarded";
  // The second line ends the reading and, as the newer one, gives the weight: 1250 and not 1240.
  // The third has no line end, so its 2 must not be used.
  pty.send("US,GS,+  1.240kg\r\nUS,GS,+  1.250kg\r\nUS,GS,+  2");
  EXPECT_EQ(result_unless_it_keeps_reading(pty, reading, "ST,GS,+  7.000kg\r\n"), 1250);
}

TEST(ScaleRead, WithoutARequestOneLineEndingInCrIsNotYetAnAnswer) {
  PseudoTerminal pty;
  // The budget of 10 s is far above the 300 ms waited below, so a result within that time can only
  // come from stopping too early.
  auto reading = weigh(on(pty, ""), hw::ScaleTiming{20ms, 10s});
  ASSERT_TRUE(pty.wait_input_drained(PATIENCE));
  pty.send("ST 1.000\r");
  EXPECT_NE(reading.wait_for(300ms), std::future_status::ready);
  // The LF belongs to the CR sent before, so the two together end one line. The next line is the
  // second one and completes the reading.
  pty.send("\nST 1.250\r\n");
  EXPECT_EQ(reading.get(), 1250);
}

// The sign counts even with blanks between it and the digits. In the second answer the bytes FF
// and B0 fall out of the text, so "1.2" and "50" join to 1.250. That literal is split because 5
// and 0 would otherwise be read as part of the hex escape.
TEST(ScaleRead, KeepsNegativeReadingsAndDropsBytesAboveAscii) {
  struct Case {
    std::string answer;
    std::int64_t grams;
  };
  const Case cases[] = {{"ST,GS,-  0.150kg\r\n\r\n", -150},
                        {"ST\xff 1.2\xb0"
                         "50kg\r\n\r\n",
                         1250}};
  for (const auto& c : cases) {
    PseudoTerminal pty;
    auto reading = weigh(on(pty, "W"), LONG_READ);
    ASSERT_EQ(pty.receive(1, PATIENCE), "W");
    pty.send(c.answer);
    EXPECT_EQ(reading.get(), c.grams);
  }
}

// Uses a speed other than the helper's default of 9600, so a setting that was ignored would be
// noticed.
TEST(ScaleRead, ConfiguresTheLineAtTheChosenSpeedRawEightNOne) {
  PseudoTerminal pty;
  auto reading = weigh(on(pty, "W", 19200), LONG_READ);
  ASSERT_EQ(pty.receive(1, PATIENCE), "W");
  pty.send("ST 1.000\r\n");
  EXPECT_EQ(reading.get(), 1000);
  // Read after the weight has arrived, when the port has certainly been configured.
  const auto line = pty.line_settings();
  EXPECT_EQ(line.speed, static_cast<unsigned long>(B19200));
  EXPECT_TRUE(line.raw_8n1_no_flow);
}

TEST(ScaleRead, SilenceEndsInTheNoWeightMessageOnceTheTimeIsUp) {
  const std::string no_weight =
      "Teraziden okunabilir ağırlık gelmedi. Port / hız ayarını kontrol edin.";
  PseudoTerminal pty;
  EXPECT_EQ(failure_of(on(pty, "W")), no_weight);
  // Without a request, silence has to end in the same message.
  EXPECT_EQ(failure_of(on(pty, "")), no_weight);
  pty.send("hello\r\n");  // stale, discarded
  EXPECT_EQ(failure_of(on(pty, "")), no_weight);
}

TEST(ScaleRead, RefusesAMissingPortAPathThatIsNoTerminalAndAnUnknownSpeed) {
  scale::Settings settings;
  EXPECT_EQ(failure_of(settings), "Terazi portu seçilmemiş (Ayarlar → Donanım)");

  settings.port = "/nonexistent/ttyUSB9";
  EXPECT_EQ(failure_of(settings), "Port açılamadı (/nonexistent/ttyUSB9): cihaz bulunamadı");

  market::test::TempDir dir;
  const auto file = dir.path() / "not-a-port";
  market::test::write_text(file, "");
  settings.port = file.string();
  // With a request set, a missing terminal check would write W into the file, and the size check
  // below would find it.
  settings.request = "W";
  EXPECT_EQ(failure_of(settings), "Port bir seri port değil (" + file.string() + ")");
  EXPECT_EQ(std::filesystem::file_size(file), 0u) << "nothing may be written to a non-terminal";

  // This path can be opened, so the refusal has to come from the check for a terminal, not from a
  // failed open.
  settings.port = "/dev/null";
  EXPECT_EQ(failure_of(settings), "Port bir seri port değil (/dev/null)");

  PseudoTerminal pty;
  EXPECT_EQ(failure_of(on(pty, "W", 12345)), "Desteklenmeyen hız: 12345");
  EXPECT_EQ(failure_of(on(pty, "W", -1)), "Desteklenmeyen hız: -1");
  // The speed must be refused before the request goes out: the terminal has received nothing.
  EXPECT_EQ(pty.receive(1, 50ms), "");
}

// A line that has gone away is an error at once. LONG_READ allows 30 s but the result must be
// there within the 5 s of PATIENCE, so simply waiting out the budget fails the test.
TEST(ScaleRead, AScaleThatGoesAwayMidReadIsAReadFailure) {
  PseudoTerminal pty;
  auto reading = weigh(on(pty, "W"), LONG_READ);
  ASSERT_EQ(pty.receive(1, PATIENCE), "W");
  pty.hang_up();
  ASSERT_EQ(reading.wait_for(PATIENCE), std::future_status::ready) << "kept reading a dead line";
  try {
    reading.get();
    ADD_FAILURE() << "read a weight from a dead line";
  } catch (const hw::SerialError& e) {
    // The reason after the path is left open, as only the beginning is compared.
    EXPECT_TRUE(
        std::string(e.what()).starts_with("Porttan okunamadı (" + pty.device_path() + "): "))
        << e.what();
  }
}

TEST(ScaleReadReply, AnswersKilogramsOrTheWrappedBusinessError) {
  PseudoTerminal pty;
  // The speed is given as text here and must be accepted like a number.
  const nlohmann::json terazi = {{"port", pty.device_path()}, {"request", "P"}, {"baud", "9600"}};
  auto reply =
      std::async(std::launch::async, [&] { return hw::scale_read_reply(terazi, LONG_READ); });
  ASSERT_EQ(pty.receive(1, PATIENCE), "P");
  pty.send("ST 1.250 kg\r\n\r\n");
  // The reply is in kilograms: 1250 grams become 1.25.
  EXPECT_EQ(reply.get(), (nlohmann::json{{"kg", 1.25}}));

  // Missing settings and settings without a port give the same answer. The SerialError message is
  // kept behind a prefix, and the exception becomes a BizError with status 400.
  for (const nlohmann::json& missing : {nlohmann::json(nullptr), nlohmann::json::object()}) {
    try {
      hw::scale_read_reply(missing, SHORT_READ);
      ADD_FAILURE() << "read without a port";
    } catch (const market::core::BizError& e) {
      EXPECT_EQ(e.msg, "Terazi okunamadı: Terazi portu seçilmemiş (Ayarlar → Donanım)");
      EXPECT_EQ(e.code, "hata");
      EXPECT_EQ(e.status, 400);
    }
  }
}
