#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace market::test {

// Chances per request, each 0..1, tried in this order (at most one fault a request); all 0
// makes a clean pipe. A delay holds a request for a random time of 0..max_delay_ms.
struct FaultPlan {
  double delay = 0, cut = 0, duplicate = 0, reorder = 0;
  int max_delay_ms = 0;
};

// A real HTTP/1.1 proxy on 127.0.0.1 (ephemeral port) in front of an upstream server on
// 127.0.0.1:<upstream_port>, which breaks the exchanges the way a bad network does. Every
// request (keep-alive connections carry several) is passed on with its method, target,
// headers and body unchanged, except Host, which names the upstream; the client gets the
// upstream's reply byte for byte. The proxy itself answers "Expect: 100-continue" and does
// not pass that header on. Each delivery to the upstream goes over a connection of its own.
//
// Faults, one per request, drawn from the plan with a generator seeded by `seed` (requests
// sent one after the other meet the same faults for the same seed), or forced:
// - delay: held 0..max_delay_ms before it is passed on;
// - cut: passed on and its whole reply read (so the upstream has done its work), then the
//   client connection is closed without a byte of the reply;
// - duplicate: delivered twice, one after the other; the client gets the second reply;
// - reorder: kept back and the client connection closed with no reply; the kept request is
//   delivered (its reply thrown away) once the next request has been passed on and answered
//   by the upstream, before that request's reply goes to its client.
// Offline (set_offline) is a closed listening socket: connections are refused by the system
// and live client connections are closed; back online the proxy listens on the same port.
// When the upstream cannot be reached the client connection is closed with no reply.
//
// Every member may be called from any thread while traffic flows. The destructor stops
// serving and joins every thread; a request still kept then is never delivered.
class FaultProxy {
 public:
  enum class Fault { none, delay, cut, duplicate, reorder };

  // What the proxy did with one request: no bodies and no query strings (they may hold
  // secrets). `status` is the upstream's status, 0 when none came (kept, or unreachable).
  struct LogEntry {
    std::string method;
    std::string path;
    Fault fault = Fault::none;
    int status = 0;
  };

  // forwarded: deliveries to the upstream (a duplicate counts twice, a kept request once
  // when it is delivered); delayed, cut, duplicated, reordered: requests that met that
  // fault; refused: live client connections closed by going offline (connection attempts
  // while offline are refused by the system and never seen here).
  struct Counts {
    int forwarded = 0, delayed = 0, cut = 0, duplicated = 0, reordered = 0, refused = 0;
  };

  // Throws std::runtime_error when it cannot listen.
  FaultProxy(int upstream_port, std::uint64_t seed);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:{port}".
  std::string url() const;

  // Returns once the change holds: offline, a new connection is refused; online, accepted.
  void set_offline(bool offline);
  void set_plan(const FaultPlan& plan);
  // The next request gets this fault, whatever the plan (Fault::none: a clean pass).
  void force_next(Fault fault);
  // No more faults, back online, every kept request delivered; returns once no request is
  // kept or still in a fault (a delayed one finishes its delay).
  void calm();

  Counts counts() const;
  std::vector<LogEntry> log() const;
  // The log a line a request ("POST /api/sync/push cut 200"), for a failing test to print.
  std::string log_text() const;

 private:
  struct Connection;
  struct Kept;

  void accept_loop();
  void wake();
  void serve(Connection& connection);
  Fault next_fault(int& delay_ms);
  void reap_finished();
  // One delivery to the upstream: the reply, or nullopt when none came.
  std::optional<std::string> deliver(const std::string& request, const std::string& method,
                                     int& status, bool& upstream_closes);
  void deliver_kept();
  void note(std::size_t entry, int status);
  void fault_done();
  bool watch(int socket);
  void unwatch(int socket);

  const int upstream_port_;
  int port_ = 0;
  int listener_ = -1;
  int wake_[2] = {-1, -1};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool offline_ = false;
  bool listening_ = false;
  FaultPlan plan_;
  std::optional<Fault> forced_;
  std::mt19937_64 random_;
  std::vector<Kept> kept_;
  // Requests in a fault, and deliveries of kept ones, not yet over.
  int busy_ = 0;
  Counts counts_;
  std::vector<LogEntry> log_;
  std::set<int> client_sockets_;
  std::set<int> upstream_sockets_;
  std::list<std::unique_ptr<Connection>> connections_;
  std::thread acceptor_;
};

// "none", "delay", "cut", "duplicate", "reorder".
const char* fault_name(FaultProxy::Fault fault);

}  // namespace market::test
