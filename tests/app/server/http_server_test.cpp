/*
 * Drives the HTTP server over real loopback sockets to check how it binds, stops, queues
 * connections and shares its workers among slow, idle and pipelining clients. HttpServerTest only
 * builds the application, and each test binds, runs and stops its own server, with `run` on a
 * second thread because it blocks. ServedConnections starts from a server already running with an
 * added echo route. Raw connections are used where a request must be left unfinished, split or
 * joined to others, which an ordinary HTTP client does not do.
 */
#include "market/app/server/http_server.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

// Builds the application on a directory of its own. `data` is declared before `app`, so the
// application is destroyed while its directory still exists.
class HttpServerTest : public ::testing::Test {
 protected:
  test::TempDir data;
  std::unique_ptr<App> app;

  void SetUp() override {
    // The order matters: the application is built from the installed settings, and a database left
    // open from before is closed first so that it is not carried into this test.
    install_settings(load_settings({{"MARKET_DATA_DIR", data.str()}}));
    db::close_database();
    app = build_application(settings());
  }
  // Runs before the members are destroyed, so the database is closed before its directory goes.
  void TearDown() override { db::close_database(); }
};

TEST_F(HttpServerTest, ARestartBindsThePortAtOnceAfterServedConnections) {
  int port = 0;
  {
    // The inner scope destroys the first server before the second one binds.
    HttpServer first(*app);
    // Port 0 lets the system choose a free port, and `bind` returns the one chosen.
    port = first.bind("127.0.0.1", 0);
    std::thread serving([&] { first.run(); });
    while (!first.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    httplib::Client client("127.0.0.1", port);
    // Connections must really have been served: once closed they can linger in TIME_WAIT, a state
    // that makes a plain bind to the same port fail.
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
  // The stop has to be remembered: if `run` began afresh, the join below would never return.
  server.stop();
  std::thread serving([&] { server.run(); });
  serving.join();  // returns instead of serving forever
  EXPECT_FALSE(server.is_running());
}

using namespace std::chrono_literals;
using nlohmann::json;
using test::RawConnection;

const std::string HEALTH = "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// A loopback connection begun without waiting for it to be established.
class PendingConnection {
 public:
  // The socket is non-blocking, so connect returns at once and its result says little;
  // `established_by` finds out later how it ended. That lets one thread begin a whole burst.
  explicit PendingConnection(int port)
      : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~PendingConnection() { ::close(socket_); }
  // A copy would close the same descriptor a second time.
  PendingConnection(const PendingConnection&) = delete;
  PendingConnection& operator=(const PendingConnection&) = delete;

  // Whether the connection is established by `deadline`.
  bool established_by(std::chrono::steady_clock::time_point deadline) const {
    // Taken from a fixed point in time, so many connections can share one deadline. Once it has
    // passed, the wait is clamped to 0 and poll only looks at the present state; a negative value
    // would wait for ever.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd writable{socket_, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    // A connect that failed also makes the socket writable, so SO_ERROR must be read to tell it
    // from one that succeeded.
    return ::poll(&writable, 1, static_cast<int>(std::max<long>(0, left.count()))) == 1 &&
           ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  // The status of the reply to `request`, 0 when none comes within `patience`.
  int status_of(const std::string& request, std::chrono::milliseconds patience) const {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program. A partial send counts as failure too.
    if (::send(socket_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
      return 0;
    }
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The status line is whole at the first line end, so the rest of the reply is left unread.
    while (reply.find("\r\n") == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd readable{socket_, POLLIN, 0};
      // The socket is non-blocking, so poll does the waiting; `recv` alone would fail at once when
      // nothing has arrived yet.
      if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) break;
      char buffer[512];
      const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(got));
    }
    return test::raw_status(reply);
  }

 private:
  int socket_;
};

// Every device of a busy cloud opens a connection each sync cycle; a burst of them arriving
// while the workers are busy must wait to be accepted, not be dropped by the kernel.
TEST_F(HttpServerTest, ABurstOfConnectionsWaitsToBeAcceptedAndIsThenServed) {
  HttpServer server(*app);
  const int port = server.bind("127.0.0.1", 0);
  // Nothing accepts until `run`: every connection made before waits in the listening queue.
  // Fewer than the 128 that older kernels allow any queue at most.
  constexpr int BURST = 100;
  std::vector<std::unique_ptr<PendingConnection>> burst;
  // Held by pointer because a PendingConnection can be neither copied nor moved.
  for (int i = 0; i < BURST; ++i) burst.push_back(std::make_unique<PendingConnection>(port));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  int established = 0;
  // One deadline for the whole burst: the loop waits about 10 s at most, not 10 s for each
  // connection.
  for (const auto& connection : burst) established += connection->established_by(deadline);
  EXPECT_EQ(established, BURST);

  std::thread serving([&] { server.run(); });
  int answered = 0;
  for (const auto& connection : burst) answered += connection->status_of(HEALTH, 30s) == 200;
  // Compared with `established`, not BURST, so a connection that was dropped earlier is reported
  // once, by the check above.
  EXPECT_EQ(answered, established);
  server.stop();
  serving.join();
}

// The length is taken from the dumped text, so it counts bytes and fits the body exactly; a wrong
// count would shift the start of the next request on the same connection.
std::string echo_request(const json& body) {
  const std::string text = body.dump();
  return "POST /api/test/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(text.size()) + "\r\n\r\n" + text;
}

// Sends the parsed body back, which lets a test tell from a reply which request it answers.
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
    // Every client has connected and sent its opening before the constructor returns, so the
    // caller's next request meets all of them. The thread starts after that, and from then on only
    // it uses the connections.
    for (std::size_t i = 0; i < count; ++i) {
      connections_.push_back(std::make_unique<RawConnection>(port));
      connections_.back()->send(start);
    }
    thread_ = std::thread([this] {
      std::unique_lock guard(lock_);
      // Used as a one-second timer that can be cut short: the wait gives false when the second
      // runs out, which sends another drip, and true once `done_` is set, which ends the thread.
      while (!wake_.wait_for(guard, 1s, [this] { return done_; })) {
        for (auto& connection : connections_) connection->send(drip_);
      }
    });
  }
  // The flag is set under the lock so the thread cannot miss it between its check and its wait.
  // The join comes before the members are destroyed, since the thread still uses them.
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

// `start` opens a request and leaves it unfinished; `drip` is sent again and again without ever
// completing it in the time a test takes.
struct SlowClient {
  const char* what;
  std::string start;
  std::string drip;
};

// No blank line is ever sent, so the head never ends although each line is a valid header.
const SlowClient SLOW_HEAD{"a head a line at a time", "GET /api/health HTTP/1.1\r\n",
                           "X-Slow: 1\r\n"};
// At one byte a second the 1000 declared bytes would take over 16 minutes.
const SlowClient SLOW_SHORT_BODY{
    "a short body a byte at a time",
    "POST /api/test/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n", " "};
// Differs from the short body only in its declared length, which is large enough for the server to
// read it while answering and not beforehand.
const SlowClient SLOW_LONG_BODY{
    "a long body a byte at a time",
    "POST /api/test/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n", " "};

class ServedConnections : public ::testing::Test {
 protected:
  test::TestServer server{{}, echo_route};
};

TEST_F(ServedConnections, MoreSlowClientsThanWorkersDoNotKeepHealthFromAnswering) {
  for (const SlowClient& slow : {SLOW_HEAD, SLOW_SHORT_BODY, SLOW_LONG_BODY}) {
    // Twice as many clients as workers: if a worker were held by each, none would be left for the
    // health request. The clients of one kind are gone before the next kind starts.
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
    // Up to 20 rounds of at most a second each. Every round sends something, so a time-out that
    // restarts with each byte would never close the connection; only a limit on the whole request
    // does.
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
  // All three requests go out together, so bytes of the second and third may be read along with
  // the first and must be kept for their turn.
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
  // The body is held back until the interim reply comes; a server that silently waited for the
  // body would leave both sides waiting.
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
    // Waiting for the reply makes sure the connection is idle between requests, not still being
    // served.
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
