/*
 * Sends byte streams through hw::send to a capturing printer and checks that they arrive
 * unchanged, or that the refusal has the right Turkish message. The type in PrinterSettings picks
 * the path: "network" or an empty type opens a connection to host and port, "windows" hands the
 * job to a CUPS queue. Tests of the second path create a queue that prints to the capture's port,
 * so the capture has to exist before the queue. The last test runs without a reachable scheduler.
 */
#include "market/hw/printer/send.hpp"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "market/hw/printer/installed_printer.hpp"
#include "market/hw/printer/network_printer.hpp"
#include "market/hw/printer/printer_error.hpp"
#include "tests/support/fakes/printer_capture.hpp"
#include "tests/support/fakes/test_cups.hpp"

namespace market::test {
namespace {

using namespace std::chrono_literals;

// Generous: a passing test never waits for it, a failing one ends.
constexpr auto PATIENCE = 20s;

// A stream with every byte value, long enough to need several writes.
std::string all_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // 7 is odd, so 256 steps in a row run through all 256 byte values. Adding i / 256 shifts the
  // next block by one (byte 0 is 0, byte 256 is 1), so swapped or repeated neighbouring blocks
  // show up.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// Fills the structure directly, without printer_settings, so that the refusals tested here come
// from the sending itself. Width and drawer keep their defaults.
hw::PrinterSettings printer_of(const std::string& type, const std::string& host = "",
                               int port = 9100, const std::string& name = "") {
  hw::PrinterSettings settings;
  settings.type = type;
  settings.host = host;
  settings.port = port;
  settings.name = name;
  return settings;
}

// Returns the message so that a test can compare it. Without an exception the placeholder text
// makes the comparison fail readably; exceptions of other types pass through and fail the test.
std::string refusal(const std::function<void()>& action) {
  try {
    action();
  } catch (const hw::PrinterError& e) {
    return e.what();
  }
  return "(no refusal)";
}

TEST(NetworkPrinter, TheWholeStreamArrivesAsItWasAndTheConnectionIsClosed) {
  PrinterCapture printer;
  const std::string stream = all_bytes(3 * 1024 * 1024);
  hw::send(printer_of("network", "127.0.0.1", printer.port()), stream);
  EXPECT_EQ(printer.next_job(PATIENCE), stream);
  // An empty type is a network printer too, and a name resolves like an address.
  hw::send(printer_of("", "localhost", printer.port()), "\x1B\x40");
  EXPECT_EQ(printer.next_job(PATIENCE), "\x1B\x40");
}

TEST(NetworkPrinter, AnAbsentOrUnreachablePrinterIsRefusedInTurkish) {
  const int closed = closed_port();
  EXPECT_EQ(refusal([&] { hw::send(printer_of("network", "127.0.0.1", closed), "x"); }),
            "127.0.0.1:" + std::to_string(closed) + " bağlantıyı reddetti");
  // An empty host must be reported as a missing address, not as a failed connection.
  EXPECT_EQ(refusal([] { hw::send(printer_of("network"), "x"); }),
            "Ağ yazıcısının adresi girilmemiş");
  // The host is filled in here, so the unknown type alone causes the refusal.
  EXPECT_EQ(refusal([] { hw::send(printer_of("usb", "127.0.0.1"), "x"); }), "Yazıcı ayarlı değil");
}

TEST(NetworkPrinter, APrinterThatStopsTakingBytesEndsTheSendingAtTheTimeOut) {
  // The capture accepts the connection but reads nothing. 64 MiB are more than the socket buffers
  // are expected to hold, so the writing stalls and the 300 ms limit has to end it.
  PrinterCapture hung(0, /*reads=*/false);
  auto sending = std::async(std::launch::async, [&] {
    return refusal(
        [&] { hw::send_to_network("127.0.0.1", hung.port(), all_bytes(64 * 1024 * 1024), 300ms); });
  });
  ASSERT_EQ(sending.wait_for(PATIENCE), std::future_status::ready);
  EXPECT_EQ(sending.get(),
            "127.0.0.1:" + std::to_string(hung.port()) + " fişi zamanında almadı (zaman aşımı)");
}

// The check runs in SetUp, before the body of each test using this fixture. The test without a
// scheduler has a suite name of its own and so does not depend on it.
class InstalledPrinter : public testing::Test {
 protected:
  void SetUp() override { MARKET_NEEDS_CUPS(); }
};

// The stream holds control bytes and zeros, so any filtering or conversion in the queue would
// change what the capture receives.
TEST_F(InstalledPrinter, TheStreamArrivesAsOneRawJobOnTheNamedQueue) {
  PrinterCapture printer;
  CupsQueue queue(printer.port());
  const std::string stream = all_bytes(200 * 1024);
  hw::send(printer_of("windows", "", 9100, queue.name()), stream);
  EXPECT_EQ(printer.next_job(PATIENCE), stream);
}

TEST_F(InstalledPrinter, WithoutANameTheDefaultQueuePrints) {
  // The default queue prints to a port fixed outside the test, so the capture must listen on
  // exactly that one; on another port it would wait for a job in vain.
  ASSERT_NE(default_queue_capture_port(), 0) << "MARKET_TEST_CUPS_CAPTURE_PORT is not set";
  PrinterCapture printer(default_queue_capture_port());
  hw::send(printer_of("windows"), std::string("\x1B\x40\x1D\x56\x41\x03"));
  EXPECT_EQ(printer.next_job(PATIENCE), std::string("\x1B\x40\x1D\x56\x41\x03"));
}

TEST_F(InstalledPrinter, TheListNamesTheSchedulersQueues) {
  PrinterCapture printer;
  CupsQueue queue(printer.port());
  const std::vector<std::string> names = hw::list_windows_printers();
  // Looks for the two known names only, because the machine may have further queues.
  EXPECT_NE(std::find(names.begin(), names.end(), DEFAULT_QUEUE), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), queue.name()), names.end());
}

TEST_F(InstalledPrinter, AnUnknownQueueIsRefusedInTurkish) {
  const std::string message =
      refusal([] { hw::send(printer_of("windows", "", 9100, "yok-boyle"), "x"); });
  // Only the beginning is compared; the reason after the colon is left open.
  EXPECT_TRUE(message.starts_with("Yazıcı \"yok-boyle\" işi almadı: ")) << message;
}

// CUPS keeps its server per thread, so a thread of its own can be pointed at a closed port.
TEST(InstalledPrinterWithoutScheduler, NothingIsListedAndPrintingIsRefusedInTurkish) {
  // The placeholder shows that the list was really replaced by an empty one and not just left as
  // it was.
  std::vector<std::string> names = {"(not listed)"};
  std::string message;
  std::thread([&] {
    // Must come before the two calls below, which use this thread's server setting. join() then
    // makes both results readable in the test's own thread.
    cupsSetServer(("127.0.0.1:" + std::to_string(closed_port())).c_str());
    names = hw::list_windows_printers();
    message = refusal([] { hw::send(printer_of("windows"), "x"); });
  }).join();
  EXPECT_EQ(names, std::vector<std::string>());
  EXPECT_EQ(message, "Yazdırma hizmetine (CUPS) ulaşılamadı");
}

}  // namespace
}  // namespace market::test
