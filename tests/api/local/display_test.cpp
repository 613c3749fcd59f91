/*
 * Tests the customer display: the state a cashier posts, the page that reads it back, the pole
 * display on a serial port and the hooks that open a desktop window. A post goes through
 * `/api/local/display`, is merged into state shared by the whole process, and is then written to
 * the pole if the branch has a port configured. Because that state and the hooks outlive a single
 * test, the fixture resets both before and after. The last test checks that a cloud server has
 * none of these endpoints.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "market/core/customer_window.hpp"
#include "market/hw/display/display_state.hpp"
#include "market/hw/display/pole_display.hpp"
#include "tests/api/master/data_fixture.hpp"
#include "tests/kasa/support/log_capture.hpp"
#include "tests/support/devices/pseudo_terminal.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Upper limit for a frame to arrive, reached only when a test fails; checks that nothing arrives
// use a short 100ms instead, since they wait it out.
constexpr auto PATIENCE = 5s;

class CustomerDisplay : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    hw::reset_display_state();
    core::set_customer_window_hooks(nullptr, nullptr);
  }
  void TearDown() override {
    // The hooks of a test capture its local variables by reference, and those are gone by now, so
    // the hooks are removed before anything else is torn down.
    core::set_customer_window_hooks(nullptr, nullptr);
    hw::reset_display_state();
    ShopTest::TearDown();
  }

  void set_pole(const json& musteri_ekrani) {
    const auto saved =
        api->post("/api/branch", {{"settings", {{"musteri_ekrani", musteri_ekrani}}}}, owner_token);
    // ASSERT leaves only this helper, not the calling test, which goes on with the failure
    // recorded.
    ASSERT_EQ(saved.status, 200) << saved.body;
  }
  void post_state(const json& body) {
    const auto reply = api->post("/api/local/display", body, owner_token);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body, json({{"ok", true}}));
  }
};

// The total is not the sum of the lines (1000 + 1250 = 2250), so a display that added up the lines
// itself instead of showing the posted total would fail.
const json BASKET = {{"lines",
                      {{{"name", "Ekmek"}, {"total", 1000}, {"qty", 1000}},
                       {{"name", "Domates Salkım Yerli"}, {"total", 1250}, {"qty", 1500}}}},
                     {"total", 4575},
                     {"discount", 50},
                     {"shop", "Bakkal"}};

TEST_P(CustomerDisplay, TheWindowReadsWithoutSigningInWhatTheCashierPosted) {
  const auto empty = api->get("/api/local/display");
  ASSERT_EQ(empty.status, 200) << empty.body;
  EXPECT_EQ(
      empty.body,
      json({{"lines", json::array()}, {"total", 0}, {"discount", 0}, {"message", ""}, {"at", 0}}));
  // The second post carries only a message, yet the basket must still be there afterwards: a post
  // changes the keys it names and keeps the others.
  post_state(BASKET);
  post_state({{"message", "Bir dakika lütfen"}});
  const auto shown = api->get("/api/local/display");
  json expected = BASKET;
  expected["message"] = "Bir dakika lütfen";
  // The time of the post cannot be predicted, so it is copied into the expected value and checked
  // separately for being a real clock reading.
  expected["at"] = shown.body["at"];
  EXPECT_EQ(shown.body, expected);
  EXPECT_GT(shown.body["at"].get<double>(), 1.7e9);
}

TEST_P(CustomerDisplay, ThePoleDisplayShowsTheLastLineAndTheTotalOrTheMessage) {
  PseudoTerminal pole;
  set_pole({{"port", pole.device_path()}, {"baud", 19200}});
  // The last line is shown with its name cut to 11 characters: "Domates Salkım Yerli" at 1250
  // becomes "Domates Sal 12,50", and 4575 becomes "45,75".
  const std::string basket = hw::vfd_text("Domates Sal 12,50", "TOPLAM 45,75 TL");
  const struct {
    json body;
    std::string frame;
  } steps[] = {
      {json::object(), hw::vfd_text("Hos geldiniz", "")},
      {BASKET, basket},
      {{{"message", "Şimdi ödeme: kart"}}, hw::vfd_text("Simdi odeme: kart", "")},
      {{{"message", ""}}, basket},
      {{{"lines", json::array()}, {"total", 0}}, hw::vfd_text("Hos geldiniz", "")},
  };
  for (const auto& step : steps) {
    post_state(step.body);
    EXPECT_EQ(pole.receive(hw::POLE_FRAME_BYTES, PATIENCE), step.frame) << step.body;
  }
  // Each post writes exactly one frame, so nothing may be left over.
  EXPECT_EQ(pole.receive(1, 100ms), "");
}

TEST_P(CustomerDisplay, APoleDisplayThatFailsIsLoggedAndTheBasketIsStillTaken) {
  TempDir folder;
  const auto not_a_terminal = folder.path() / "dosya";
  write_text(not_a_terminal, "");
  PseudoTerminal pole;
  const struct {
    json settings;
    json body;
    std::string warning;
  } cases[] = {
      {{{"port", "/dev/yok-boyle-port"}},
       BASKET,
       "müşteri göstergesi: Port açılamadı (/dev/yok-boyle-port): cihaz bulunamadı"},
      {{{"port", not_a_terminal.string()}},
       BASKET,
       "müşteri göstergesi: Port bir seri port değil (" + not_a_terminal.string() + ")"},
      {{{"port", pole.device_path()}, {"baud", 12345}},
       BASKET,
       "müşteri göstergesi: Desteklenmeyen hız: 12345"},
      {{{"port", pole.device_path()}},
       {{"lines", {{{"name", "Ekmek"}, {"total", "10,00"}}}}},
       "müşteri göstergesi: total tam sayı değil"},
  };
  for (const auto& c : cases) {
    set_pole(c.settings);
    // Created after the settings are saved, so it holds only what the post itself logs.
    const LogCapture log("market.local");
    post_state(c.body);
    EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
    // The failure reaches the log only: the post answers 200 and the window shows the new lines,
    // even those the pole could not format.
    EXPECT_EQ(api->get("/api/local/display").body["lines"], c.body["lines"]);
  }
  // Neither the plain file nor the working terminal received a byte, so the checks come before any
  // writing.
  EXPECT_EQ(std::filesystem::file_size(not_a_terminal), 0u);
  EXPECT_EQ(pole.receive(1, 100ms), "");

  // Without a port nothing is written, and nothing is logged.
  set_pole({{"port", ""}});
  const LogCapture log("market.local");
  post_state(BASKET);
  EXPECT_EQ(log.text(), "");
}

TEST_P(CustomerDisplay, PostingNeedsASignedInUserAndAnObject) {
  EXPECT_EQ(api->post("/api/local/display", BASKET).status, 401);
  EXPECT_EQ(api->post("/api/local/display/open", json::object()).status, 401);
  // A signed-in user sending a list gets 422 and not 401, and the state stays as it was.
  const auto listed = api->post("/api/local/display", json::array({1, 2}), owner_token);
  EXPECT_EQ(listed.status, 422) << listed.body;
  EXPECT_EQ(api->get("/api/local/display").body["lines"], json::array());
}

TEST_P(CustomerDisplay, TheWindowIsOpenedAndClosedThroughTheLaunchersHooks) {
  // Without the desktop window the page runs in a browser.
  EXPECT_EQ(api->get("/api/local/display/open").body, json({{"open", false}}));
  EXPECT_EQ(api->post("/api/local/display/open", json::object(), owner_token).body,
            json({{"ok", false}, {"browser", true}}));

  bool open = false;
  // The first hook toggles and returns the new state, the second only reports it. Two posts
  // therefore open and then close the window, and the reply's `open` is what the hook returned.
  core::set_customer_window_hooks([&] { return open = !open; }, [&] { return open; });
  EXPECT_EQ(api->post("/api/local/display/open", json::object(), owner_token).body,
            json({{"ok", true}, {"open", true}}));
  EXPECT_EQ(api->get("/api/local/display/open").body, json({{"open", true}}));
  EXPECT_EQ(api->post("/api/local/display/open", json::object(), owner_token).body,
            json({{"ok", true}, {"open", false}}));
  EXPECT_EQ(api->get("/api/local/display/open").body, json({{"open", false}}));

  // The text of an exception from the hook ends up in the refusal, so a failing window does not
  // bring the request down.
  core::set_customer_window_hooks([]() -> bool { throw std::runtime_error("pencere kapandı"); },
                                  [] { return false; });
  const auto refused = api->post("/api/local/display/open", json::object(), owner_token);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body,
            json({{"detail", "Müşteri ekranı açılamadı: pencere kapandı"}, {"code", "hata"}}));
}

MARKET_BOTH_DATABASES(CustomerDisplay);

TEST(ShopDevicesOnTheCloud, TheDisplayAndFiscalEndpointsDoNotExist) {
  // Fails instead of skipping, so a run without PostgreSQL cannot look like a pass.
  if (postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  ScratchDatabase database(Backend::postgres);
  TestServer server(Environment{
      {"MARKET_MODE", "cloud"}, {"JWT_SECRET", "cloud-secret"}, {"DATABASE_URL", database.url()}});
  ApiClient api(server.client());
  // No token is sent: where the endpoint exists, a post like these gets 401, so 404 shows that the
  // route itself is absent.
  EXPECT_EQ(api.get("/api/local/display").status, 404);
  EXPECT_EQ(api.post("/api/local/display", BASKET).status, 404);
  EXPECT_EQ(api.get("/api/local/display/open").status, 404);
  EXPECT_EQ(api.post("/api/local/display/open", json::object()).status, 404);
  EXPECT_EQ(api.post("/api/local/fiscal/belge", json::object()).status, 404);
}

}  // namespace
}  // namespace market::test
