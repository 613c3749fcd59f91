// The launcher program on a computer with two screens side by side: the customer window asked
// for over HTTP opens on the second one and shows the basket there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "market/launcher/port_probe.hpp"
#include "tests/kasa/support/display.hpp"
#include "tests/kasa/support/loopback.hpp"
#include "tests/kasa/support/observation.hpp"
#include "tests/kasa/support/processes.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::launcher {
namespace {

using nlohmann::json;
using test::ScreenArea;

constexpr ScreenArea CASHIER{0, 0, 1024, 768};
constexpr ScreenArea CUSTOMER{1024, 0, 800, 600};

// Pixels of the program's background colour and all others.
struct Colours {
  long long background = 0, ink = 0;
};

Colours colours_of(const std::vector<unsigned char>& rgb) {
  Colours out;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    (rgb[i] == 0x07 && rgb[i + 1] == 0x0b && rgb[i + 2] == 0x17 ? out.background : out.ink) += 1;
  }
  return out;
}

TEST(CustomerSecondScreen, TheCustomerWindowOpensOnTheSecondScreenAndShowsTheBasket) {
  // The second X screen only lends the second monitor its output; programs draw on the first.
  test::VirtualDisplay screens({"1824x768x24", "800x600x24"});
  test::split_into_monitors(screens.name(), {CASHIER, CUSTOMER});
  const test::XConnection x(screens.name());

  test::TempDir home;
  const auto data = home.path() / "veri";
  const int port = test::free_port_range(1);
  std::map<std::string, std::string> env = {
      {"HOME", home.str()},  {"PATH", std::getenv("PATH")},      {"DISPLAY", screens.name()},
      {"NO_AT_BRIDGE", "1"}, {"MARKET_DATA_DIR", data.string()}, {"PORT", std::to_string(port)},
  };
  test::pass_sanitizer_options(env);
  test::Child kasa({MARKET_KASA_BINARY}, env);
  const auto log = data / "logs" / "market.log";
  ASSERT_TRUE(test::eventually([&] {
    return test::text_if_present(log).find("arayüz yüklendi") != std::string::npos;
  })) << test::text_if_present(log);

  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_read_timeout(30);
  const test::ApiClient api(std::move(client));
  const auto setup =
      api.post("/api/local/setup", {{"name", "Bakkal"}, {"owner_name", "Ayşe"}, {"pin", "1234"}});
  ASSERT_EQ(setup.status, 200) << setup.body;
  const auto login =
      api.post("/api/auth/login", {{"user_id", setup.body["owner_id"]}, {"pin", "1234"}});
  ASSERT_EQ(login.status, 200) << login.body;
  const std::string token = login.body["token"];
  const auto opened = api.post("/api/local/display/open", json::object(), token);
  ASSERT_EQ(opened.body, json({{"ok", true}, {"open", true}})) << opened.status;
  EXPECT_EQ(api.get("/api/local/display/open").body, json({{"open", true}}));
  std::optional<ScreenArea> window;
  ASSERT_TRUE(
      test::eventually([&] { return (window = x.window_titled("Müşteri Ekranı")).has_value(); }));
  EXPECT_TRUE(CUSTOMER.contains(window->x, window->y)) << window->x << "," << window->y;
  // Without a window manager the window covers the second screen by itself.
  EXPECT_EQ(window->x, CUSTOMER.x);
  EXPECT_EQ(window->y, CUSTOMER.y);
  EXPECT_EQ(window->width, CUSTOMER.width);
  EXPECT_EQ(window->height, CUSTOMER.height);

  // The page paints the program's background and its welcome on the second screen, then the
  // basket the cashier posts. The cashier's window stays on the first screen.
  Colours empty;
  ASSERT_TRUE(test::eventually([&] {
    empty = colours_of(x.screenshot(CUSTOMER, "musteri-ekrani-bos"));
    return empty.background > empty.ink && empty.ink > 200;
  })) << "background pixels "
      << empty.background << ", others " << empty.ink;
  ASSERT_EQ(api.post("/api/local/display",
                     {{"shop", "Bakkal Ayşe"},
                      {"lines",
                       {{{"name", "Domates"}, {"qty", 2000}, {"total", 5000}},
                        {{"name", "Ekmek"}, {"qty", 1000}, {"total", 1000}}}},
                      {"total", 6000}},
                     token)
                .status,
            200);
  Colours basket;
  EXPECT_TRUE(test::eventually([&] {
    basket = colours_of(x.screenshot(CUSTOMER, "musteri-ekrani-sepet"));
    return basket.ink > empty.ink + 200;
  })) << "others "
      << basket.ink << " after " << empty.ink;
  const auto main_window = x.window_titled("Tavilor Vododa");
  ASSERT_TRUE(main_window.has_value());
  EXPECT_TRUE(CASHIER.contains(main_window->x, main_window->y));

  EXPECT_EQ(api.post("/api/local/display/open", json::object(), token).body,
            json({{"ok", true}, {"open", false}}));
  EXPECT_TRUE(test::eventually([&] { return !x.window_titled("Müşteri Ekranı"); }));
  EXPECT_EQ(api.get("/api/local/display/open").body, json({{"open", false}}));

  kasa.kill();
}

}  // namespace
}  // namespace market::launcher
