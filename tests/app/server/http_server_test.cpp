#include "market/app/server/http_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/database.hpp"
#include "tests/support/raw_connection.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_server.hpp"

namespace market::app {
namespace {

class HttpServerTest : public ::testing::Test {
 protected:
  test::TempDir data;
  std::unique_ptr<App> app;

  void SetUp() override {
    install_settings(load_settings({{"MARKET_DATA_DIR", data.str()}}));
    db::close_database();
    app = build_application(settings());
  }
  void TearDown() override { db::close_database(); }
};

TEST_F(HttpServerTest, ARestartBindsThePortAtOnceAfterServedConnections) {
  int port = 0;
  {
    HttpServer first(*app);
    port = first.bind("127.0.0.1", 0);
    std::thread serving([&] { first.run(); });
    while (!first.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.Get("/api/health"));
    first.stop();
    serving.join();
  }
  HttpServer second(*app);
  EXPECT_EQ(second.bind("127.0.0.1", port), port);
}

TEST_F(HttpServerTest, AStopBeforeRunMakesRunServeNothing) {
  HttpServer server(*app);
  server.bind("127.0.0.1", 0);
  server.stop();
  std::thread serving([&] { server.run(); });
  serving.join();  // returns instead of serving forever
  EXPECT_FALSE(server.is_running());
}

using namespace std::chrono_literals;
using nlohmann::json;
using test::RawConnection;

const std::string HEALTH = "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string echo_request(const json& body) {
  const std::string text = body.dump();
  return "POST /api/test/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(text.size()) + "\r\n\r\n" + text;
}

void echo_route(http::Router& router) {
  router.add({"POST", "/api/test/echo", http::Guard::none(),
              [](http::GuardedRequest& g) { return http::Reply::json(g.request.body()); }, "test"});
}

// Clients that each send `start` and then `drip` once a second, never finishing their
// request, until the object goes away.
class DrippingClients {
 public:
  DrippingClients(int port, std::size_t count, const std::string& start, std::string drip)
      : drip_(std::move(drip)) {
    for (std::size_t i = 0; i < count; ++i) {
      connections_.push_back(std::make_unique<RawConnection>(port));
      connections_.back()->send(start);
    }
    thread_ = std::thread([this] {
      std::unique_lock guard(lock_);
      while (!wake_.wait_for(guard, 1s, [this] { return done_; })) {
        for (auto& connection : connections_) connection->send(drip_);
      }
    });
  }
  ~DrippingClients() {
    {
      std::lock_guard guard(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::string drip_;
  std::vector<std::unique_ptr<RawConnection>> connections_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

struct SlowClient {
  const char* what;
  std::string start;
  std::string drip;
};

const SlowClient SLOW_HEAD{"a head a line at a time", "GET /api/health HTTP/1.1\r\n",
                           "X-Slow: 1\r\n"};
const SlowClient SLOW_SHORT_BODY{
    "a short body a byte at a time",
    "POST /api/test/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n", " "};
const SlowClient SLOW_LONG_BODY{
    "a long body a byte at a time",
    "POST /api/test/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n", " "};

class ServedConnections : public ::testing::Test {
 protected:
  test::TestServer server{{}, echo_route};
};

TEST_F(ServedConnections, MoreSlowClientsThanWorkersDoNotKeepHealthFromAnswering) {
  for (const SlowClient& slow : {SLOW_HEAD, SLOW_SHORT_BODY, SLOW_LONG_BODY}) {
    DrippingClients clients(server.port(), 2 * HttpServer::workers(), slow.start, slow.drip);
    const auto reply = server.client()->Get("/api/health");
    EXPECT_TRUE(reply) << slow.what;
    if (reply) {
      EXPECT_EQ(reply->status, 200) << slow.what;
    }
  }
}

TEST_F(ServedConnections, ARequestNotWholeWithinItsTimeIsClosedThoughItKeepsSending) {
  for (const SlowClient& slow : {SLOW_HEAD, SLOW_SHORT_BODY}) {
    RawConnection client(server.port());
    client.send(slow.start);
    bool closed = false;
    for (int second = 0; second < 20 && !closed; ++second) {
      client.send(slow.drip);
      closed = client.closed_within(1s);
    }
    EXPECT_TRUE(closed) << slow.what;
  }
}

TEST_F(ServedConnections, RequestsSentInOneWriteAreAllAnsweredInOrder) {
  // The long body is read while its request is answered, the short one before.
  const json long_body = {{"text", std::string(80 * 1024, 'a')}};
  RawConnection client(server.port());
  client.send(echo_request(long_body) + echo_request({{"n", 2}}) + HEALTH);
  const auto replies = client.replies(3, 10s);
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(json::parse(replies[0].body), long_body);
  EXPECT_EQ(json::parse(replies[1].body), json({{"n", 2}}));
  EXPECT_EQ(json::parse(replies[2].body).at("ok"), true);
}

TEST_F(ServedConnections, AClientWaitingFor100ContinueIsAskedForItsBody) {
  const std::string body = json({{"n", 1}}).dump();
  RawConnection client(server.port());
  client.send(
      "POST /api/test/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Expect: 100-continue\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n");
  const auto asked = client.replies(1, 10s);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].status, 100);
  client.send(body);
  const auto answered = client.replies(1, 10s);
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(json::parse(answered[0].body), json({{"n", 1}}));
}

TEST_F(ServedConnections, IdleKeptAliveConnectionsDoNotKeepOthersWaiting) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (std::size_t i = 0; i < 2 * HttpServer::workers(); ++i) {
    idle.push_back(std::make_unique<RawConnection>(server.port()));
    idle.back()->send(HEALTH);
    ASSERT_EQ(idle.back()->replies(1, 15s).size(), 1u);
  }
  auto client = server.client();
  // Below the 5 s keep-alive time-out: a worker waiting on an idle connection would not be
  // free in time.
  client->set_read_timeout(3);
  const auto reply = client->Get("/api/health");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
}

}  // namespace
}  // namespace market::app
