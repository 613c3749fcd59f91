/*
 * Exercises the scale-reading endpoint with a pseudo terminal standing in for the device, so no
 * hardware is needed. The HTTP call runs on another thread while the test thread plays the scale:
 * it takes the request bytes, sends an answer and then collects the reply. The port comes either
 * from the request body or from the branch's stored settings. Failed readings, missing sessions
 * and a deleted branch are covered on a shop server, and a cloud server must not offer these
 * endpoints at all.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "market/db/models/master.hpp"
#include "market/db/session.hpp"
#include "market/hw/serial_port.hpp"
#include "tests/api/master/data_fixture.hpp"
#include "tests/support/devices/pseudo_terminal.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Generous: a passing test never waits for it, a failing one ends.
constexpr auto PATIENCE = 5s;

class LocalScale : public ShopTest {
 protected:
  // The endpoint waits for the device, so the post needs its own thread. `body` is captured by
  // value because callers pass temporaries that may be gone before the thread reads them.
  std::future<ApiReply> read_scale(const json& body) {
    return std::async(std::launch::async, [this, body] {
      return ApiClient(server->client()).post("/api/local/scale/read", body, owner_token);
    });
  }

  // Plays a scale that answers `request` with `answer`, and returns the endpoint's reply.
  ApiReply weigh(PseudoTerminal& pty, const json& body, const std::string& request,
                 const std::string& answer) {
    // The post must be running before the terminal is read, and the answer must be sent before
    // `get()`; waiting for the reply first would leave the endpoint without its answer.
    auto reply = read_scale(body);
    EXPECT_EQ(pty.receive(request.size(), PATIENCE), request);
    pty.send(answer);
    return reply.get();
  }

  void set_branch_scale(const json& terazi) {
    const auto saved = api->post("/api/branch", {{"settings", {{"terazi", terazi}}}}, owner_token);
    ASSERT_EQ(saved.status, 200) << saved.body;
  }
};

TEST_P(LocalScale, SerialPortsAreListedWithoutSigningIn) {
  const auto reply = api->get("/api/local/serial-ports");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, json(hw::list_ports()));
}

TEST_P(LocalScale, ThePortGivenInTheBodyIsReadAndAnsweredInKilograms) {
  // The branch gets a different port, so a weight can only arrive if the body's port wins.
  set_branch_scale({{"port", "/dev/null-is-not-used"}});
  PseudoTerminal pty;
  const auto reply = weigh(pty, {{"scale", {{"port", pty.device_path()}, {"request", "W"}}}}, "W",
                           "ST,GS,+  1.250kg\r\n");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, json({{"kg", 1.25}}));
}

TEST_P(LocalScale, WithoutAScaleInTheBodyTheBranchsScaleIsRead) {
  PseudoTerminal pty;
  set_branch_scale({{"port", pty.device_path()}, {"request", "SI"}, {"baud", 19200}});
  // A missing key, a null and an empty object all fall back to the branch's scale. One terminal
  // serves all three rounds, so each reading must leave the port usable for the next.
  for (const json& body :
       {json::object(), json({{"scale", nullptr}}), json({{"scale", json::object()}})}) {
    // The literal is split because a hex escape takes every hex digit after it: "\x020" would be
    // one character and swallow the 0.
    const auto reply = weigh(pty, body, "SI\r\n",
                             "\x02"
                             "0,500\x03");
    ASSERT_EQ(reply.status, 200) << body << " -> " << reply.body;
    EXPECT_EQ(reply.body["kg"], 0.5) << body;
  }
  EXPECT_EQ(pty.line_settings().speed, static_cast<unsigned long>(B19200));
}

TEST_P(LocalScale, AFailedReadingIsABusinessErrorAndNothingButATerminalIsWrittenTo) {
  TempDir folder;
  const auto not_a_terminal = folder.path() / "dosya";
  // Starting empty lets the size check at the end show that no request was written to it.
  write_text(not_a_terminal, "");
  PseudoTerminal silent;
  struct Case {
    json scale;
    std::string detail;
  };
  const Case cases[] = {
      {{{"request", "W"}}, "Terazi okunamadı: Terazi portu seçilmemiş (Ayarlar → Donanım)"},
      {{{"port", not_a_terminal.string()}, {"request", "W"}},
       "Terazi okunamadı: Port bir seri port değil (" + not_a_terminal.string() + ")"},
      {{{"port", silent.device_path()}, {"request", "W"}},
       "Terazi okunamadı: Teraziden okunabilir ağırlık gelmedi. Port / hız ayarını kontrol "
       "edin."},
  };
  for (const Case& c : cases) {
    // Nobody answers on the silent terminal, so this returns only once the endpoint gives up by
    // itself.
    const auto reply = read_scale({{"scale", c.scale}}).get();
    EXPECT_EQ(reply.status, 400) << c.scale;
    EXPECT_EQ(reply.body, json({{"detail", c.detail}, {"code", "hata"}})) << c.scale;
  }
  EXPECT_EQ(std::filesystem::file_size(not_a_terminal), 0u);
}

TEST_P(LocalScale, ReadingNeedsASessionAndAnExistingBranch) {
  EXPECT_EQ(api->post("/api/local/scale/read", json::object()).status, 401);
  {
    db::Session session = db::SessionLocal();
    // Only the flag changes. The owner's token was minted earlier, so the request gets past the
    // session check and fails on the branch.
    session.get(db::models::branches(), branch)->set("deleted", true);
    session.commit();
  }
  const auto reply = read_scale({{"scale", {{"port", "/dev/ttyS0"}}}}).get();
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.body, json({{"detail", "Şube bulunamadı"}, {"code", "bulunamadi"}}));
}

MARKET_BOTH_DATABASES(LocalScale);

TEST(LocalScaleOnTheCloud, TheScaleEndpointsDoNotExist) {
  if (postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  ScratchDatabase database(Backend::postgres);
  // Declared after the database, so it is destroyed first and never outlives the database it uses.
  TestServer server(Environment{
      {"MARKET_MODE", "cloud"}, {"JWT_SECRET", "cloud-secret"}, {"DATABASE_URL", database.url()}});
  ApiClient api(server.client());
  // No token is sent: an existing read endpoint would answer 401, so 404 shows that the route is
  // absent.
  EXPECT_EQ(api.get("/api/local/serial-ports").status, 404);
  EXPECT_EQ(api.post("/api/local/scale/read", {{"scale", {{"port", "/dev/ttyS0"}}}}).status, 404);
}

}  // namespace
}  // namespace market::test
