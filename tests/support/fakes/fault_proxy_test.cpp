/*
 * Runs a FaultProxy between raw socket clients and a recording HTTP server, in one process over
 * loopback, and checks several views of the same traffic against one another: the bytes the client
 * got back, the requests that reached the server, and the proxy's own log and counts. Requests are
 * built by hand so that their exact bytes are known, and a reply depends only on its request, so a
 * proxied reply can be compared with a direct one. Faults are forced or planned before the
 * requests they are meant to hit are sent.
 */
#include "tests/support/fakes/fault_proxy.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "market/net/http_client.hpp"
#include "tests/support/fakes/local_http_server.hpp"
#include "tests/support/raw_connection.hpp"

namespace market::test {
namespace {

using namespace std::chrono_literals;
using Fault = FaultProxy::Fault;

// Filled by position in Upstream's handler, so the member order must match the push_back there;
// with five strings a swap would still compile.
struct Seen {
  std::string method, target, body, host, marker;
};

// The server behind the proxy: answers every GET and POST with a reply made only of the
// request (so the same request always gets the same bytes) and records what reached it.
// "/chunked" answers in chunks, "/nothing" with 204.
class Upstream {
 public:
  Upstream()
      : server_([this](httplib::Server& s) {
          const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            std::string target = req.path;
            // Only the parameter q is put back, the one query these tests use:
            // "/api/sync/pull?q=7" is recorded as it was sent.
            if (!req.params.empty()) target += "?q=" + req.get_param_value("q");
            {
              // Handlers run on the server's threads, several at once when clients are busy, so
              // the record is written under the lock that seen() takes.
              std::lock_guard lock(mutex_);
              seen_.push_back({req.method, target, req.body, req.get_header_value("Host"),
                               req.get_header_value("X-Marker")});
            }
            res.set_header("X-Echo-Marker", req.get_header_value("X-Marker"));
            if (req.path == "/nothing") {
              res.status = 204;
            } else if (req.path == "/chunked") {
              res.set_chunked_content_provider("text/plain",
                                               [](std::size_t, httplib::DataSink& sink) {
                                                 // The lengths count UTF-8 bytes, not letters: "ç"
                                                 // takes two, so "parça 1 " is 9 bytes and "parça 2"
                                                 // is 8. A changed text needs a changed number.
                                                 sink.write("parça 1 ", 9);
                                                 sink.write("parça 2", 8);
                                                 sink.done();
                                                 return true;
                                               });
            } else {
              res.status = req.method == "POST" ? 201 : 200;
              res.set_content("yanıt " + target + " " + req.body, "text/plain; charset=utf-8");
            }
          };
          // httplib also routes HEAD requests to the GET handlers, which is how the HEAD case of
          // the framing test gets its reply.
          s.Get(".*", answer);
          s.Post(".*", answer);
        }) {}

  int port() const { return server_.port(); }

  // Returns a copy, so a test can walk the record without the lock while requests still arrive.
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  std::vector<std::string> markers() const {
    std::vector<std::string> out;
    for (const Seen& s : seen()) out.push_back(s.marker);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
  // Declared last so that the mutex and the record exist before the server thread can call a
  // handler, and are destroyed only after the server has stopped and been joined.
  LocalHttpServer server_;
};

// The Host sent is deliberately not the upstream's address, so a test can see whether the proxy
// replaced it. Without a Connection header an HTTP/1.1 connection stays open after the reply.
std::string get(const std::string& target, const std::string& marker) {
  return "GET " + target + " HTTP/1.1\r\nHost: proxy\r\nX-Marker: " + marker + "\r\n\r\n";
}

// Content-Length is the byte count of the body: "satır" has five letters but counts as 6, since
// "ı" takes two bytes.
std::string post(const std::string& target, const std::string& marker, const std::string& body) {
  return "POST " + target + " HTTP/1.1\r\nHost: proxy\r\nX-Marker: " + marker +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// The errno of a connection attempt to 127.0.0.1:port, 0 when it connects.
int connect_error(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int result = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // errno is saved before the socket is closed, because close may overwrite it.
  const int error = result == 0 ? 0 : errno;
  ::close(s);
  return error;
}

// `request` asking the server to close the connection after its reply.
std::string closing(const std::string& request) {
  // The new header goes right after the start line: the first CRLF ends that line, and the 2 added
  // steps over it, so both halves are cut at the same place and no byte is lost.
  return request.substr(0, request.find("\r\n") + 2) + "Connection: close\r\n" +
         request.substr(request.find("\r\n") + 2);
}

// One request on a connection of its own: the reply, or "" when the connection closed first.
std::string exchange_alone(int port, const std::string& request) {
  RawConnection connection(port);
  // Without "Connection: close" a served connection would stay open and the read below would wait
  // for its time limit. The result of send is not checked, as a connection that breaks shows up as
  // an empty reply.
  connection.send(closing(request));
  return connection.read_until_closed(20s);
}

// Each request sent once the reply to the one before has come, over one kept-alive connection.
std::vector<RawReply> replies_on_one_connection(int port,
                                                const std::vector<std::string>& requests) {
  RawConnection connection(port);
  std::vector<RawReply> out;
  for (const std::string& request : requests) {
    // A failure ends the loop instead of throwing, so the result may be shorter than the requests;
    // callers check its size before they index into it.
    if (!connection.send(request)) break;
    auto reply = connection.replies(1, 20s);
    if (reply.empty()) break;
    out.push_back(std::move(reply.front()));
  }
  return out;
}

TEST(FaultProxy, CleanPlanPassesKeepAliveRequestsThroughByteForByte) {
  Upstream upstream;
  FaultProxy proxy(upstream.port(), 1);
  const std::vector<std::string> requests = {
      get("/api/sync/pull?q=7", "a"), post("/api/sync/push", "b", R"({"changes":[1,2]})"),
      post("/api/devices/pair", "c", ""), get("/api/sync/pull?q=8", "d")};

  // The proxied run must come first: the record then holds its four requests at 0 to 3 and the
  // direct ones at 4 to 7, which the loop over seen relies on.
  const auto proxied = replies_on_one_connection(proxy.port(), requests);
  const auto straight = replies_on_one_connection(upstream.port(), requests);

  ASSERT_EQ(proxied.size(), 4u) << proxy.log_text();
  ASSERT_EQ(straight.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(proxied[i].status, straight[i].status) << i;
    EXPECT_EQ(proxied[i].head, straight[i].head) << i;
    EXPECT_EQ(proxied[i].body, straight[i].body) << i;
  }
  const auto seen = upstream.seen();
  ASSERT_EQ(seen.size(), 8u);
  const std::string upstream_host = "127.0.0.1:" + std::to_string(upstream.port());
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].method, seen[i + 4].method) << i;
    EXPECT_EQ(seen[i].target, seen[i + 4].target) << i;
    EXPECT_EQ(seen[i].body, seen[i + 4].body) << i;
    EXPECT_EQ(seen[i].marker, seen[i + 4].marker) << i;
    // Host is compared with the upstream's address rather than with the direct run, where it is
    // still the "proxy" that the request text carries.
    EXPECT_EQ(seen[i].host, upstream_host) << i;
  }
  EXPECT_EQ(seen[0].target, "/api/sync/pull?q=7");
  EXPECT_EQ(seen[1].body, R"({"changes":[1,2]})");
  const FaultProxy::Counts counts = proxy.counts();
  EXPECT_EQ(counts.forwarded, 4);
  EXPECT_EQ(counts.cut + counts.duplicated + counts.reordered + counts.delayed, 0);
}

TEST(FaultProxy, RepliesOfEveryFramingPassThroughByteForByte) {
  Upstream upstream;
  FaultProxy proxy(upstream.port(), 7);
  const struct {
    const char* name;
    std::string request;
  } cases[] = {
      {"chunked reply", get("/chunked", "c")},
      {"no content", get("/nothing", "n")},
      {"head of a reply with a length", "HEAD /api/sync/pull HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"chunked request",
       "POST /api/sync/push HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
       "4\r\nsat\xc4\r\n3\r\n\xb1r!\r\n0\r\n\r\n"},
  };
  // The direct exchange supplies the expected bytes, so the framing itself is compared, chunk
  // sizes included. Whole connections are read to their end, so stray bytes after a reply would
  // show up too.
  for (const auto& c : cases) {
    const std::string straight = exchange_alone(upstream.port(), c.request);
    ASSERT_FALSE(straight.empty()) << c.name;
    EXPECT_EQ(exchange_alone(proxy.port(), c.request), straight) << c.name;
  }
  // The last request recorded is the proxied chunked one. Its first chunk is 4 bytes, "sat" and
  // 0xC4, its second 3 bytes, 0xB1 and "r!"; the two halves of "ı" only join when the chunks are
  // put together without loss.
  EXPECT_EQ(upstream.seen().back().body, "satır!");
  EXPECT_EQ(proxy.counts().forwarded, 4) << proxy.log_text();
}

TEST(FaultProxy, EachForcedFaultReachesTheUpstreamAsANetworkWould) {
  const struct {
    Fault fault;
    std::size_t deliveries;
    bool client_gets_reply;
  } cases[] = {
      {Fault::none, 1, true},
      {Fault::delay, 1, true},
      {Fault::cut, 1, false},
      {Fault::duplicate, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fault_name(c.fault));
    Upstream upstream;
    FaultProxy proxy(upstream.port(), 2);
    // Keeps the forced delay at 50 ms or less, so that case stays quick.
    proxy.set_plan({.max_delay_ms = 50});
    proxy.force_next(c.fault);
    const std::string reply = exchange_alone(proxy.port(), post("/api/sync/push", "x", "satır"));
    // An empty reply has the status 0 here, which stands for a client that was cut off.
    EXPECT_EQ(raw_status(reply), c.client_gets_reply ? 201 : 0) << proxy.log_text();
    EXPECT_EQ(reply.empty(), !c.client_gets_reply);
    if (c.client_gets_reply) {
      EXPECT_EQ(raw_body(reply), "yanıt /api/sync/push satır");
    }
    const auto seen = upstream.seen();
    // A cut still counts one delivery: the upstream handles the request and only the reply is
    // lost. A duplicate counts two, though the client sees a single reply.
    ASSERT_EQ(seen.size(), c.deliveries);
    for (const Seen& s : seen) EXPECT_EQ(s.body, "satır");
    EXPECT_EQ(proxy.counts().forwarded, static_cast<int>(c.deliveries));
    const auto log = proxy.log();
    // The log has one entry for each request a client sent, not for each delivery, so a duplicate
    // also leaves just one. The status logged is the upstream's, hence 201 even for a cut.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fault, c.fault);
    EXPECT_EQ(log[0].path, "/api/sync/push");
    EXPECT_EQ(log[0].status, 201);
  }
}

TEST(FaultProxy, AReorderedRequestReachesTheUpstreamAfterTheNextOne) {
  Upstream upstream;
  FaultProxy proxy(upstream.port(), 3);
  proxy.force_next(Fault::reorder);
  EXPECT_EQ(exchange_alone(proxy.port(), post("/api/sync/push", "first", "1")), "");
  // The first client has already been turned away empty-handed while its request is still held in
  // the proxy; it takes the next request to release it.
  EXPECT_TRUE(upstream.seen().empty());

  const std::string second = exchange_alone(proxy.port(), post("/api/sync/push", "second", "2"));
  EXPECT_EQ(raw_status(second), 201);
  // The kept request goes out before the newer one's reply is given back.
  EXPECT_EQ(upstream.markers(), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(proxy.counts().reordered, 1);
  EXPECT_EQ(proxy.counts().forwarded, 2);
}

TEST(FaultProxy, CalmDeliversAKeptRequestAndEndsEveryFault) {
  Upstream upstream;
  FaultProxy proxy(upstream.port(), 4);
  // With cut at 1 a later request would lose its reply, so the 200 after calm shows that the plan
  // was dropped. The forced reorder takes precedence for the first request.
  proxy.set_plan({.cut = 1});
  proxy.force_next(Fault::reorder);
  EXPECT_EQ(exchange_alone(proxy.port(), get("/api/sync/pull?q=1", "kept")), "");
  EXPECT_TRUE(upstream.seen().empty());
  proxy.set_offline(true);

  proxy.calm();
  // Checked with no wait, so calm must not return before the kept request has been delivered, even
  // though the proxy was offline when it was called.
  EXPECT_EQ(upstream.markers(), (std::vector<std::string>{"kept"}));
  const std::string after = exchange_alone(proxy.port(), get("/api/sync/pull?q=2", "after"));
  EXPECT_EQ(raw_status(after), 200) << proxy.log_text();
  EXPECT_EQ(upstream.markers(), (std::vector<std::string>{"kept", "after"}));
}

TEST(FaultProxy, AfterCalmEveryRequestOfBusyClientsHasReachedTheUpstream) {
  Upstream upstream;
  FaultProxy proxy(upstream.port(), 8);
  proxy.set_plan({.delay = 0.2, .cut = 0.2, .duplicate = 0.2, .reorder = 0.2, .max_delay_ms = 20});
  std::vector<std::thread> clients;
  for (int t = 0; t < 6; ++t) {
    clients.emplace_back([&proxy, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string marker = std::to_string(t) + "-" + std::to_string(i);
        // The reply is ignored because a cut or reordered request gets none. The marker, such as
        // "3-7" for thread 3 and request 7, is what identifies the request upstream.
        exchange_alone(proxy.port(), post("/api/sync/push", marker, marker));
      }
    });
  }
  for (auto& client : clients) client.join();
  proxy.calm();

  const auto markers = upstream.markers();
  const std::set<std::string> reached(markers.begin(), markers.end());
  // 6 threads with 10 requests each give 60 distinct markers; the set folds duplicates together,
  // so a smaller size means that a request was lost.
  EXPECT_EQ(reached.size(), 60u) << proxy.log_text();
  const auto counts = proxy.counts();
  EXPECT_EQ(static_cast<std::size_t>(counts.forwarded), markers.size());
  // A cut, delayed or reordered request is forwarded once and a duplicated one twice, so only
  // duplicates raise the total above 60.
  EXPECT_EQ(counts.forwarded, 60 + counts.duplicated);
  // Makes sure that the run did hold requests back; otherwise the checks above would prove nothing
  // about reordering.
  EXPECT_GT(counts.reordered, 0);
  for (const auto& entry : proxy.log()) EXPECT_EQ(entry.status, 201) << fault_name(entry.fault);
}

TEST(FaultProxy, StoppingEndsHeldRequestsAndIdleConnectionsWithoutDeliveringThem) {
  Upstream upstream;
  auto proxy = std::make_unique<FaultProxy>(upstream.port(), 9);
  proxy->force_next(Fault::reorder);
  EXPECT_EQ(exchange_alone(proxy->port(), get("/api/sync/pull", "kept")), "");
  RawConnection idle(proxy->port());
  // The delay may be as long as 3600 * 1000 ms, one hour, so the test can only finish soon if
  // destruction interrupts the wait.
  proxy->set_plan({.delay = 1, .max_delay_ms = 3600 * 1000});
  std::string delayed_reply = "not ended";
  // The port is copied into the thread because the proxy is destroyed while the thread is still
  // running. The reply is read only after the join.
  std::thread delayed([&, port = proxy->port()] {
    delayed_reply = exchange_alone(port, get("/api/sync/pull", "delayed"));
  });
  // Waits up to 2000 * 10 ms, 20 seconds, for the second log entry, the sign that the delayed
  // request has arrived and is being held. Destroying the proxy earlier would not exercise that
  // state.
  for (int i = 0; i < 2000 && proxy->log().size() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(proxy->log().size(), 2u);

  proxy.reset();
  delayed.join();
  EXPECT_EQ(delayed_reply, "");
  EXPECT_TRUE(idle.closed_within(20s));
  // Neither the kept nor the delayed request may arrive: unlike calm, destruction drops what is
  // held.
  EXPECT_TRUE(upstream.seen().empty());
}

TEST(FaultProxy, OfflineRefusesConnectionsAndComesBackOnTheSamePort) {
  Upstream upstream;
  FaultProxy proxy(upstream.port(), 5);
  const int port = proxy.port();
  RawConnection live(port);
  ASSERT_TRUE(live.send(get("/api/sync/pull?q=1", "before")));
  // Finishing this exchange leaves a live, idle connection, which going offline must then close.
  ASSERT_EQ(live.replies(1, 20s).size(), 1u);

  proxy.set_offline(true);
  EXPECT_TRUE(live.closed_within(20s));
  // A refusal means that nothing listens on the port any more, as opposed to connections being
  // accepted and then dropped.
  EXPECT_EQ(connect_error(port), ECONNREFUSED);
  EXPECT_EQ(proxy.counts().refused, 1);

  proxy.set_offline(false);
  EXPECT_EQ(proxy.port(), port);
  EXPECT_EQ(raw_status(exchange_alone(port, get("/api/sync/pull?q=2", "after"))), 200);
  EXPECT_EQ(upstream.markers(), (std::vector<std::string>{"before", "after"}));
}

TEST(FaultProxy, ALibcurlClientWorksThroughItAsTheSyncClientDoes) {
  Upstream upstream;
  FaultProxy proxy(upstream.port(), 6);
  // A large body makes libcurl ask "Expect: 100-continue" before sending it.
  for (const std::string& body : {std::string(R"({"changes":[]})"), std::string(3 << 20, 'x')}) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = proxy.url() + "/api/sync/push";
    request.headers = {{"Content-Type", "application/json"}, {"X-Marker", "curl"}};
    request.body = body;
    const net::HttpResponse reply = net::send(request);
    EXPECT_EQ(reply.status, 201) << proxy.log_text();
    EXPECT_EQ(reply.header("X-Echo-Marker"), "curl");
    EXPECT_EQ(reply.body, "yanıt /api/sync/push " + body);
  }
  ASSERT_EQ(upstream.seen().size(), 2u);
  // 3 << 20 is 3145728 bytes, far more than one read returns, so the body has to be gathered over
  // many reads.
  EXPECT_EQ(upstream.seen()[1].body.size(), std::size_t{3 << 20});

  proxy.force_next(Fault::cut);
  net::HttpRequest pull;
  pull.url = proxy.url() + "/api/sync/pull?q=5";
  EXPECT_THROW(net::send(pull), net::NetError);
  // The cut request did reach the upstream and makes the third entry; the one sent offline below
  // fails before it gets there, so the count stays at 3.
  EXPECT_EQ(upstream.seen().size(), 3u);
  proxy.set_offline(true);
  EXPECT_THROW(net::send(pull), net::NetError);
  EXPECT_EQ(upstream.seen().size(), 3u);
}

TEST(FaultProxy, TheSameSeedGivesTheSameFaultsToTheSameRequests) {
  // Each run gets a fresh upstream and proxy, and sends its requests one after another, so the
  // seed is what the two runs have in common while their ports may differ.
  const auto faults_for = [](std::uint64_t seed) {
    Upstream upstream;
    FaultProxy proxy(upstream.port(), seed);
    // reorder is left out because a request held at the end of the run would never be forwarded,
    // and the sum of 24 plus duplicates would not hold.
    proxy.set_plan({.delay = 0.25, .cut = 0.25, .duplicate = 0.25, .max_delay_ms = 5});
    for (int i = 0; i < 24; ++i) {
      exchange_alone(proxy.port(), get("/api/sync/pull?q=" + std::to_string(i), "m"));
    }
    std::vector<Fault> faults;
    for (const auto& entry : proxy.log()) faults.push_back(entry.fault);
    const auto counts = proxy.counts();
    EXPECT_EQ(static_cast<std::size_t>(counts.forwarded), upstream.seen().size());
    EXPECT_EQ(counts.forwarded, 24 + counts.duplicated);
    return faults;
  };
  const auto first = faults_for(42);
  EXPECT_EQ(first, faults_for(42));
  // Two runs without a single fault would also be equal, so this rules out that trivial match.
  EXPECT_NE(first, std::vector<Fault>(first.size(), Fault::none));
}

}  // namespace
}  // namespace market::test
