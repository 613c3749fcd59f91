/*
 * Tests receipt printing over the network and through CUPS, the refusals when a print cannot
 * happen, and the printer list. Each test points the branch settings or the request body at a
 * capturing printer, calls `/api/local/print-test` or `/api/local/print/`, and compares the bytes
 * that arrive. The test receipt is checked against a text written out by hand; a stored sale is
 * checked against `build_receipt` for transport and against single lines for content. CUPS tests
 * need a test print server, and the last test checks that the cloud has no such endpoints.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "market/hw/fiscal/brands.hpp"
#include "market/hw/printer/receipt.hpp"
#include "tests/api/trade/till_fixture.hpp"
#include "tests/hw/printer/receipt_fixtures.hpp"
#include "tests/support/devices/receipt_reading.hpp"
#include "tests/support/fakes/printer_capture.hpp"
#include "tests/support/fakes/test_cups.hpp"

namespace market::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using namespace receipt;

// Generous: a passing test never waits for it, a failing one ends.
constexpr auto PATIENCE = 20s;

// The test receipt of the shop below at 32 characters, written out from the printer's rules.
std::string test_receipt_at_32() {
  // Header lines come from the branch data saved in `SetUp`, so the two have to change together.
  // The total is laid out for 16 characters because double-width letters take two columns of the
  // 32. There is no drawer command in it, even for a printer that has a drawer.
  return INIT + CP857 + CENTER + BOLD_ON + DOUBLE + line("Tarım Market") + NORMAL + BOLD_OFF +
         line("Atatürk Cad. 12") + line("Selçuk") + line("Tel: 0232 000 00 00") +
         line("Bayi izin no: BKU-35-1") + BOLD_ON + line("SATIŞ BİLGİ FİŞİ") + BOLD_OFF + LEFT +
         row("TEST-0001", "2026-01-01 00:00", 32) + line("Müşteri: Deneme çiftçi") + dashes(32) +
         line("Test ürünü ĞÜŞİÖÇ ğüşıöç") + row("  1 lt x 123,45 TL", "123,45 TL", 32) +
         line("  Lot: L123  SKT: 2027-12-31") + dashes(32) + row("KDV", "11,22 TL", 32) + BOLD_ON +
         DOUBLE + row("TOPLAM", "123,45 TL", 16) + NORMAL + BOLD_OFF + ending(line("Teşekkürler"));
}

// A DataMatrix text of the plant-protection product below, in the parenthesised form.
std::string matrix(const std::string& serial, const std::string& lot) {
  // GS1 fields: product number, serial, expiry and lot. The number and the expiry 280131
  // (2028-01-31) have to match the product and the stock received in `regulated_sale`.
  return "(01)08691234567890(21)" + serial + "(17)280131(10)" + lot;
}

json network_printer(int port, const json& extra = json::object()) {
  json printer = {{"type", "network"}, {"host", "127.0.0.1"}, {"port", port}};
  // `extra` wins over the defaults, so it can also replace the port, even with text.
  printer.update(extra);
  return printer;
}

class Printing : public TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    // The line break in the address gives two lines on the receipt.
    const auto saved = api->post("/api/branch",
                                 {{"address", "Atatürk Cad. 12\nSelçuk"},
                                  {"phone", "0232 000 00 00"},
                                  {"bayi_izin_no", "BKU-35-1"},
                                  {"receipt_footer", "Teşekkürler"}},
                                 owner);
    ASSERT_EQ(saved.status, 200) << saved.body;
  }

  ApiReply print_test(const json& body) {
    return api->post("/api/local/print-test", body, cashier);
  }
  ApiReply print(const std::string& doc_id) {
    // Sent as the cashier, who may print but does not change the branch settings here.
    return api->post("/api/local/print/" + doc_id, json::object(), cashier);
  }
  void use_printer(const json& printer) { set_branch_settings({{"printer", printer}}); }

  // A plant-protection sale of two scanned units to a registered buyer; its id.
  std::string regulated_sale() {
    const db::RowPtr drug = product("Herbisit İlaç", 40000, {{"gtin", "08691234567890"}});
    // Two lots with the same expiry, so one sale can take a unit from each.
    receive(*drug, 5000, "L1", "2028-01-31");
    receive(*drug, 5000, "L2", "2028-01-31");
    const db::RowPtr buyer = party("Ayşe Yılmaz");
    // The payments cover the price exactly: 2 × 40000 = 80000 = 30000 by card + 50000 on credit.
    // The codes name lot L2 before L1, the reverse of the order in which they were received, so
    // the receipt shows which order it follows.
    const auto sold = sell(
        {{"party_id", buyer->id()},
         {"regulatory", {{"buyer_tc", "12345678950"}, {"recete_no", "REÇ-884"}}},
         {"lines",
          {{{"product_id", drug->id()},
            {"qty", 2},
            {"codes", {matrix("S1", "L2"), matrix("S2", "L1")}}}}},
         {"payments",
          {{{"method", "kart"}, {"amount", 30000}}, {{"method", "veresiye"}, {"amount", 50000}}}},
         {"due_date", "2026-12-08"}});
    EXPECT_EQ(sold.status, 200) << sold.body;
    // A refused sale gives an empty id after the failure above has been recorded.
    return sold.body.value("id", "");
  }

  // The receipt of a stored document as the program lays it out, for the transport tests.
  std::string stored_receipt(const std::string& doc_id, std::int64_t width, bool drawer) {
    const auto doc = api->get("/api/docs/" + doc_id, owner);
    const auto shop = api->get("/api/branch", owner);
    EXPECT_EQ(doc.status, 200) << doc.body;
    // Uses the program's own layout, so a match proves that the bytes were carried unchanged, not
    // that the layout is right.
    return hw::build_receipt(doc.body, shop.body, width, drawer);
  }
};

TEST_P(Printing, TheTestReceiptReachesANetworkPrinterByteForByteAndNeverOpensTheDrawer) {
  PrinterCapture printer;
  // The branch's printer is set to a port where nothing listens, so a job that arrives shows that
  // the printer in the request body was used.
  use_printer(network_printer(closed_port()));
  const auto reply =
      print_test({{"printer", network_printer(printer.port(), {{"width", 32}, {"drawer", true}})}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, json({{"ok", true}}));
  const auto job = printer.next_job(PATIENCE);
  ASSERT_TRUE(job);
  EXPECT_EQ(shown_lines(*job), shown_lines(test_receipt_at_32()));

  // Without a printer in the body the branch's prints; each request has its own connection.
  use_printer(network_printer(printer.port(), {{"width", 32}}));
  std::vector<std::future<ApiReply>> replies;
  // A missing, a null and an empty printer all fall back to the branch's.
  for (const json& body :
       {json::object(), json({{"printer", nullptr}}), json({{"printer", json::object()}})}) {
    replies.push_back(std::async(std::launch::async, [this, body] {
      return ApiClient(server->client()).post("/api/local/print-test", body, cashier);
    }));
  }
  for (auto& pending : replies) EXPECT_EQ(pending.get().status, 200);
  // The three requests ran at once, so whole receipts show that their bytes were not mixed. A job
  // that fails to arrive is an empty optional and compares unequal.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(printer.next_job(PATIENCE), test_receipt_at_32()) << i;
}

TEST_P(Printing, TheTestReceiptReachesAnInstalledPrinterAsTheSameBytes) {
  MARKET_NEEDS_CUPS();
  PrinterCapture printer;
  // The queue forwards to the capturing printer, so the bytes are seen after CUPS has handled
  // them. It is declared after the printer and is therefore removed before it.
  CupsQueue queue(printer.port());
  const auto reply =
      print_test({{"printer", {{"type", "windows"}, {"name", queue.name()}, {"width", 32}}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const auto job = printer.next_job(PATIENCE);
  ASSERT_TRUE(job);
  EXPECT_EQ(shown_lines(*job), shown_lines(test_receipt_at_32()));
}

TEST_P(Printing, AStoredSalePrintsItsBuyerMaskedItsLotsAndItsCodesAndOpensTheDrawerOnlyIfSet) {
  const std::string sale = regulated_sale();
  PrinterCapture printer;
  use_printer(network_printer(printer.port(), {{"width", 42}, {"drawer", true}}));
  ASSERT_EQ(print(sale).status, 200);
  const auto job = printer.next_job(PATIENCE);
  ASSERT_TRUE(job);
  // The drawer command stands right after the printer setup, so the drawer opens before the text
  // is printed.
  EXPECT_TRUE(job->starts_with(INIT + CP857 + DRAWER + CENTER));
  EXPECT_EQ(*job, stored_receipt(sale, 42, true));
  // Turns the printed code images back into text, so they can be searched like the other lines.
  const std::string read = with_images_read(*job);
  // The first and last three of the 11 digits stay readable and the five between are masked; the
  // full number must not occur anywhere in the job.
  EXPECT_NE(read.find(line("Alıcı TC: 123*****950")), std::string::npos);
  EXPECT_EQ(read.find("12345678950"), std::string::npos);
  EXPECT_NE(read.find(line("Reçete no: REÇ-884")), std::string::npos);
  // Lots follow the order of the scanned codes, L2 before L1.
  EXPECT_NE(read.find(line("  Lot: L2,L1  SKT: 2028-01-31")), std::string::npos);
  EXPECT_NE(read.find(code(matrix("S1", "L2"), 42) + code(matrix("S2", "L1"), 42)),
            std::string::npos)
      << testing::PrintToString(shown_lines(read));

  // Only a JSON true opens the drawer. The text "true" does not count, so a badly typed setting
  // leaves it shut.
  for (const json& drawer : {json(false), json("true"), json(nullptr)}) {
    use_printer(network_printer(printer.port(), {{"width", 42}, {"drawer", drawer}}));
    ASSERT_EQ(print(sale).status, 200) << drawer;
    const auto closed = printer.next_job(PATIENCE);
    ASSERT_TRUE(closed) << drawer;
    EXPECT_EQ(*closed, stored_receipt(sale, 42, false)) << drawer;
  }
}

TEST_P(Printing, AStoredSaleReachesAnInstalledPrinterAsTheSameBytes) {
  MARKET_NEEDS_CUPS();
  const std::string sale = regulated_sale();
  PrinterCapture printer;
  CupsQueue queue(printer.port());
  use_printer({{"type", "windows"}, {"name", queue.name()}, {"width", 32}, {"drawer", true}});
  ASSERT_EQ(print(sale).status, 200);
  const auto job = printer.next_job(PATIENCE);
  ASSERT_TRUE(job);
  EXPECT_EQ(*job, stored_receipt(sale, 32, true));
  // The code still reads correctly at the narrower width and after passing through CUPS.
  EXPECT_NE(with_images_read(*job).find("[DM:" + matrix("S1", "L2") + "/3]"), std::string::npos);
}

TEST_P(Printing, APrintThatCannotHappenIsRefusedInTurkish) {
  // A real sale, so the refusals below can come only from the printer settings.
  const std::string sale = regulated_sale();
  const int closed = closed_port();
  const std::string unreachable = "127.0.0.1:" + std::to_string(closed) + " bağlantıyı reddetti";
  struct Case {
    json printer;
    std::string detail;
  };
  // Without a type nothing counts as configured, even if a host is given. The other cases have a
  // type and fail later, with the reason after the common prefix. Each setting replaces the
  // previous one whole: the case with only a type reports a missing address although the case
  // before it had one.
  const Case cases[] = {
      {json::object(), "Fiş yazıcısı ayarlı değil (Ayarlar → Donanım)"},
      {{{"host", "127.0.0.1"}}, "Fiş yazıcısı ayarlı değil (Ayarlar → Donanım)"},
      {network_printer(closed), "Yazıcıya ulaşılamadı: " + unreachable},
      {{{"type", "network"}}, "Yazıcıya ulaşılamadı: Ağ yazıcısının adresi girilmemiş"},
      {network_printer(70000),
       "Yazıcıya ulaşılamadı: Yazıcı portu geçersiz: 70000 (1 ile 65535 arasında bir sayı olmalı)"},
      {network_printer(0, {{"port", "yazıcı"}}),
       "Yazıcıya ulaşılamadı: Yazıcı portu geçersiz: yazıcı (1 ile 65535 arasında bir sayı "
       "olmalı)"},
      {{{"type", "usb"}}, "Yazıcıya ulaşılamadı: Yazıcı ayarlı değil"},
  };
  for (const Case& c : cases) {
    use_printer(c.printer);
    expect_refusal(print(sale), 400, c.detail, "hata");
  }
  use_printer(network_printer(closed));
  // The printer is unreachable too, but the answer is 404: the document is looked up before the
  // printer is contacted.
  expect_refusal(print("no-such-document"), 404, "Belge bulunamadı", "bulunamadi");
  expect_refusal(print_test({{"printer", network_printer(closed)}}), 400,
                 "Yazıcıya ulaşılamadı: " + unreachable, "hata");
  use_printer(json::object());
  // With no printer in the body or the branch, the print test complains about a missing network
  // address, while printing a document says that no printer is set.
  expect_refusal(print_test({{"printer", json::object()}}), 400,
                 "Yazıcıya ulaşılamadı: Ağ yazıcısının adresi girilmemiş", "hata");
  // A printer has to be an object; a bare string is rejected as invalid input and not taken for a
  // host.
  EXPECT_EQ(print_test({{"printer", "127.0.0.1"}}).status, 422);
  EXPECT_EQ(api->post("/api/local/print/" + sale, json::object()).status, 401);
  EXPECT_EQ(api->post("/api/local/print-test", json::object()).status, 401);
}

TEST_P(Printing, AnInstalledPrinterThatIsNotThereIsRefusedInTurkish) {
  MARKET_NEEDS_CUPS();
  const auto reply = print_test({{"printer", {{"type", "windows"}, {"name", "yok-boyle"}}}});
  EXPECT_EQ(reply.status, 400);
  // Only the beginning is compared, since the reason after the colon is not fixed here.
  EXPECT_TRUE(reply.body["detail"].get<std::string>().starts_with(
      "Yazıcıya ulaşılamadı: Yazıcı \"yok-boyle\" işi almadı: "))
      << reply.body;
}

TEST_P(Printing, ThePrinterListNeedsNoSignInAndNamesTheQueuesAndTheRegisterBrandsInOrder) {
  // Uses the plain HTTP client, which sends no token and gives the raw text of the reply.
  const auto client = server->client();
  const auto reply = client->Get("/api/local/printers");
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200) << reply->body;
  // The default json type sorts its keys, which would hide the order being tested; ordered_json
  // keeps the order of the reply.
  const nlohmann::ordered_json body = nlohmann::ordered_json::parse(reply->body);
  EXPECT_EQ(body.begin().key(), "windows");
  EXPECT_EQ(body["pos_brands"], hw::pos_brands_json());
  // The choice of having no register leads the list.
  EXPECT_EQ(body["pos_brands"].begin().key(), "yok");
  ASSERT_TRUE(body["windows"].is_array());
  // The queue can be expected only where a test CUPS server is configured; elsewhere any list of
  // names is accepted.
  if (!test_cups_server().empty()) {
    const auto names = body["windows"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(names.begin(), names.end(), DEFAULT_QUEUE), names.end()) << body;
  }
}

MARKET_BOTH_DATABASES(Printing);

TEST(PrintingOnTheCloud, ThePrinterEndpointsDoNotExist) {
  // A missing server address is a failure and not a skip, so the cloud case cannot go untested
  // unnoticed.
  if (postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  ScratchDatabase database(Backend::postgres);
  TestServer server(Environment{
      {"MARKET_MODE", "cloud"}, {"JWT_SECRET", "cloud-secret"}, {"DATABASE_URL", database.url()}});
  ApiClient api(server.client());
  // Elsewhere this list answers 200 without a token and the two posts answer 401, so 404 means
  // that the routes are not there.
  EXPECT_EQ(api.get("/api/local/printers").status, 404);
  EXPECT_EQ(api.post("/api/local/print/x", json::object()).status, 404);
  EXPECT_EQ(api.post("/api/local/print-test", json::object()).status, 404);
}

}  // namespace
}  // namespace market::test
