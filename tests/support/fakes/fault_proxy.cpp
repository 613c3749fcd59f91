/*
 * Passes HTTP requests to an upstream server while injecting network faults. One acceptor thread
 * owns the listening socket and starts a thread per client connection; that thread reads requests,
 * picks a fault for each, delivers them over fresh upstream sockets and sends the replies back.
 * The shared state is guarded by mutex_, which is not held during network traffic. changed_
 * announces changes of state to waiting threads, and a pipe wakes the acceptor from poll. Sockets
 * are listed while in use so that other threads can shut them down, but the thread that uses one
 * closes it.
 */
#include "tests/support/fakes/fault_proxy.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>

#include "market/core/text/ascii.hpp"
#include "tests/support/fakes/http_wire.hpp"
#include "tests/support/loopback_socket.hpp"

namespace market::test {
namespace {

using namespace std::chrono_literals;

// The listener is first opened on port 0, so the kernel's choice has to be asked for.
int bound_port(int socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// An explicit Connection header decides; without one, HTTP/1.0 closes and HTTP/1.1 stays open.
bool says_close(const WireMessage& message) {
  const auto connection = message.header("Connection");
  if (connection) return core::ascii_lower(*connection).find("close") != std::string::npos;
  return message.head.find("HTTP/1.0") != std::string::npos;
}

struct OnExit {
  std::function<void()> run;
  ~OnExit() {
    if (run) run();
  }
};

}  // namespace

// Lives on the heap behind a unique_ptr, so the reference its thread holds stays valid while other
// connections leave the list. done tells the acceptor that a join will not wait for traffic.
struct FaultProxy::Connection {
  int socket = -1;
  std::thread thread;
  std::atomic<bool> done{false};
};

struct FaultProxy::Kept {
  std::string request;
  std::string method;
  // Index of its log line, where the status is filled in after the late delivery.
  std::size_t entry = 0;
};

const char* fault_name(FaultProxy::Fault fault) {
  switch (fault) {
    case FaultProxy::Fault::none:
      return "none";
    case FaultProxy::Fault::delay:
      return "delay";
    case FaultProxy::Fault::cut:
      return "cut";
    case FaultProxy::Fault::duplicate:
      return "duplicate";
    case FaultProxy::Fault::reorder:
      return "reorder";
  }
  return "?";
}

FaultProxy::FaultProxy(int upstream_port, std::uint64_t seed)
    : upstream_port_(upstream_port), random_(seed) {
  listener_ = listen_on_loopback(0, /*reuse=*/true, 128);
  if (listener_ < 0) throw std::runtime_error("fault proxy could not listen");
  port_ = bound_port(listener_);
  listening_ = true;
  // Non-blocking at both ends: the acceptor can empty the pipe without getting stuck, and wake
  // cannot block on a full one.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(listener_);
    throw std::runtime_error("fault proxy could not make its wake pipe");
  }
  // Started last, since the loop uses the listener and the pipe at once.
  acceptor_ = std::thread([this] { accept_loop(); });
}

FaultProxy::~FaultProxy() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Shutting down ends blocked reads and writes in the serving threads but leaves the
    // descriptors for those threads to close.
    for (const int s : client_sockets_) ::shutdown(s, SHUT_RDWR);
    for (const int s : upstream_sockets_) ::shutdown(s, SHUT_RDWR);
    changed_.notify_all();
  }
  wake();
  // The mutex is free again by now; the threads being joined need it to finish.
  acceptor_.join();
  // Only the acceptor adds connections, and it has ended.
  for (auto& connection : connections_) connection->thread.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string FaultProxy::url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void FaultProxy::wake() {
  const char byte = 1;
  // The result does not matter: if the pipe is full, the acceptor has a wake-up waiting already.
  [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
}

// Sets the wish and leaves opening or closing the listener to the acceptor, then waits until
// listening_ agrees with it. Coming back online can fail for a while if the port is taken, hence
// the 30 seconds before it throws.
void FaultProxy::set_offline(bool offline) {
  std::unique_lock lock(mutex_);
  offline_ = offline;
  if (offline) {
    for (const int s : client_sockets_) ::shutdown(s, SHUT_RDWR);
    counts_.refused += static_cast<int>(client_sockets_.size());
    // Their threads close them; nobody may shut a number down again once it is reused.
    client_sockets_.clear();
  }
  lock.unlock();
  wake();
  lock.lock();
  if (!changed_.wait_for(lock, 30s, [&] { return stopping_ || listening_ == !offline_; })) {
    throw std::runtime_error("fault proxy could not listen again on port " + std::to_string(port_));
  }
}

void FaultProxy::set_plan(const FaultPlan& plan) {
  std::lock_guard lock(mutex_);
  plan_ = plan;
}

void FaultProxy::force_next(Fault fault) {
  std::lock_guard lock(mutex_);
  // There is one slot: a second call before the next request replaces the first.
  forced_ = fault;
}

void FaultProxy::calm() {
  {
    std::lock_guard lock(mutex_);
    plan_ = FaultPlan{};
    forced_.reset();
  }
  set_offline(false);
  for (;;) {
    deliver_kept();
    std::unique_lock lock(mutex_);
    // Wakes when nothing is in progress or when another request was kept during the deliveries;
    // the latter takes another round.
    changed_.wait(lock, [&] { return stopping_ || busy_ == 0 || !kept_.empty(); });
    if (stopping_ || (busy_ == 0 && kept_.empty())) return;
  }
}

FaultProxy::Counts FaultProxy::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

std::vector<FaultProxy::LogEntry> FaultProxy::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::string FaultProxy::log_text() const {
  std::string text;
  for (const LogEntry& entry : log()) {
    text += entry.method + " " + entry.path + " " + fault_name(entry.fault) + " " +
            std::to_string(entry.status) + "\n";
  }
  return text;
}

// Each round brings the listener in line with offline_, joins finished threads, sleeps in poll and
// accepts at most one client. A change made by another thread takes effect once wake ends the
// sleep.
void FaultProxy::accept_loop() {
  for (;;) {
    bool listening = false;
    bool reopening = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      if (offline_ && listening_) {
        ::close(listener_);
        listener_ = -1;
        listening_ = false;
        changed_.notify_all();
      } else if (!offline_ && !listening_) {
        listener_ = listen_on_loopback(port_, /*reuse=*/true, 128);
        listening_ = listener_ >= 0;
        if (listening_) changed_.notify_all();
      }
      listening = listening_;
      reopening = !listening_ && !offline_;
    }
    reap_finished();
    // The pipe comes first so that the listener can be left out by passing a count of 1 while it
    // is closed.
    pollfd watched[2] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    // While the port cannot be had again (a stranger holds it), retry every few moments.
    ::poll(watched, listening ? 2 : 1, reopening ? 20 : -1);
    if (watched[0].revents & POLLIN) {
      char drained[64];
      // Empties the pipe, so several wake-ups cost one round; a byte left behind would make the
      // next poll return at once.
      while (::read(wake_[0], drained, sizeof drained) > 0) {
      }
    }
    if (!listening || !(watched[1].revents & POLLIN)) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    // The state may have changed since poll began, so it is checked again under the lock that also
    // guards the insertion below. A client is thus either seen by set_offline and the destructor
    // or closed here.
    if (offline_ || stopping_) {
      ::close(client);
      ++counts_.refused;
      continue;
    }
    client_sockets_.insert(client);
    auto& connection = *connections_.emplace_back(std::make_unique<Connection>());
    connection.socket = client;
    connection.thread = std::thread([this, &connection] {
      serve(connection);
      connection.done = true;
    });
  }
  std::lock_guard lock(mutex_);
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
  listening_ = false;
}

// Needs no lock: connections_ is touched by the acceptor alone until the destructor has joined it.
void FaultProxy::reap_finished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

// The caller holds mutex_. A fault other than none raises busy_, which has to be lowered exactly
// once later, or calm would wait forever.
FaultProxy::Fault FaultProxy::next_fault(int& delay_ms) {
  Fault fault = Fault::none;
  if (forced_) {
    // A forced fault skips the draw that picks a kind; a forced delay still draws its length.
    fault = *forced_;
    forced_.reset();
  } else {
    const double draw = std::uniform_real_distribution<double>(0, 1)(random_);
    double edge = 0;
    for (const auto& [chance, kind] : {std::pair{plan_.delay, Fault::delay},
                                       {plan_.cut, Fault::cut},
                                       {plan_.duplicate, Fault::duplicate},
                                       {plan_.reorder, Fault::reorder}}) {
      // The chances are stacked: with delay 0.1 and cut 0.2, a draw of 0.25 passes the edge 0.1
      // and falls below 0.3, giving a cut. A draw beyond the last edge means no fault.
      edge += chance;
      if (draw < edge) {
        fault = kind;
        break;
      }
    }
  }
  // The distribution needs an upper bound not below its lower one, so a negative maximum counts as
  // 0. A forced delay under the default plan therefore lasts 0 ms.
  delay_ms = fault == Fault::delay
                 ? std::uniform_int_distribution<int>(0, std::max(0, plan_.max_delay_ms))(random_)
                 : 0;
  switch (fault) {
    case Fault::none:
      break;
    case Fault::delay:
      ++counts_.delayed;
      break;
    case Fault::cut:
      ++counts_.cut;
      break;
    case Fault::duplicate:
      ++counts_.duplicated;
      break;
    case Fault::reorder:
      ++counts_.reordered;
      break;
  }
  if (fault != Fault::none) ++busy_;
  return fault;
}

void FaultProxy::serve(Connection& connection) {
  const int client = connection.socket;
  OnExit close_client{[&] {
    {
      std::lock_guard lock(mutex_);
      // Unlisted before it is closed; the other way round, the number could be reused and another
      // thread would shut down a stranger's socket.
      client_sockets_.erase(client);
    }
    ::close(client);
  }};
  WireReader reader(client);
  const std::string upstream_host = "127.0.0.1:" + std::to_string(upstream_port_);
  for (;;) {
    const auto request = reader.request();
    if (!request) return;
    const std::string method = request->start_word(0);
    const std::string target = request->start_word(1);
    const WireMessage without_expect{request->head_with("Expect", std::nullopt), {}};
    const std::string upstream_request =
        without_expect.head_with("Host", upstream_host) + request->body;

    int delay_ms = 0;
    Fault fault = Fault::none;
    std::size_t entry = 0;
    {
      // Picking the fault, logging it and keeping the request happen under one lock, so calm
      // cannot see a state in between.
      std::lock_guard lock(mutex_);
      fault = next_fault(delay_ms);
      entry = log_.size();
      log_.push_back({method, target.substr(0, target.find('?')), fault, 0});
      if (fault == Fault::reorder) {
        kept_.push_back({upstream_request, method, entry});
        // The request now counts through kept_ instead of busy_. This is done by hand because
        // end_fault does not exist yet.
        --busy_;
        changed_.notify_all();
        return;
      }
    }
    // Built anew for each request, so the fault ends on whichever path leaves this round.
    OnExit end_fault{[&] {
      if (fault != Fault::none) fault_done();
    }};
    if (fault == Fault::delay) {
      std::unique_lock lock(mutex_);
      // Other notifications do not shorten the delay, but stopping the proxy does.
      changed_.wait_for(lock, std::chrono::milliseconds(delay_ms), [&] { return stopping_; });
    }
    int status = 0;
    bool upstream_closes = false;
    auto reply = deliver(upstream_request, method, status, upstream_closes);
    // The second delivery is made only after the first got a reply, and its outcome replaces the
    // first one's.
    if (reply && fault == Fault::duplicate) {
      reply = deliver(upstream_request, method, status, upstream_closes);
    }
    note(entry, status);
    // Placed between the upstream's answer and the client's reply, so the kept requests arrive
    // late yet have been tried before this client can react.
    deliver_kept();
    if (!reply || fault == Fault::cut) return;
    if (!send_all(client, *reply)) return;
    // A reply that ends with the connection gives the client no other sign of its end, so its
    // connection must close too.
    if (upstream_closes || says_close(*request)) return;
  }
}

std::optional<std::string> FaultProxy::deliver(const std::string& request,
                                               const std::string& method, int& status,
                                               bool& upstream_closes) {
  // Reset at the start, so a duplicate whose second delivery fails is logged with 0 and not with
  // the first status.
  status = 0;
  upstream_closes = false;
  const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (upstream < 0) return std::nullopt;
  if (!watch(upstream)) {
    ::close(upstream);
    return std::nullopt;
  }
  OnExit close_upstream{[&] {
    unwatch(upstream);
    ::close(upstream);
  }};
  const sockaddr_in address = loopback_address(upstream_port_);
  if (::connect(upstream, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !send_all(upstream, request)) {
    return std::nullopt;
  }
  {
    std::lock_guard lock(mutex_);
    // Counted once the request is fully sent, even if no reply follows.
    ++counts_.forwarded;
  }
  WireReader reader(upstream);
  bool until_close = false;
  // The method is needed because in HTTP a reply to HEAD carries no body, whatever length its
  // headers give.
  const auto reply = reader.reply(method, until_close);
  if (!reply) return std::nullopt;
  status = std::atoi(reply->start_word(1).c_str());
  upstream_closes = until_close || says_close(*reply);
  return reply->bytes();
}

void FaultProxy::deliver_kept() {
  std::vector<Kept> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(kept_);
    // Raised under the same lock as the swap; otherwise calm could find kept_ empty and busy_ at 0
    // while these are still on their way. The swap also ensures that one thread alone delivers
    // each request.
    busy_ += static_cast<int>(taken.size());
  }
  for (const Kept& kept : taken) {
    int status = 0;
    bool upstream_closes = false;
    // The reply is dropped, and a failed delivery is not tried again; its status stays 0.
    deliver(kept.request, kept.method, status, upstream_closes);
    note(kept.entry, status);
    fault_done();
  }
}

void FaultProxy::note(std::size_t entry, int status) {
  std::lock_guard lock(mutex_);
  // The index stays good because log_ only grows.
  log_[entry].status = status;
}

void FaultProxy::fault_done() {
  std::lock_guard lock(mutex_);
  --busy_;
  changed_.notify_all();
}

bool FaultProxy::watch(int socket) {
  std::lock_guard lock(mutex_);
  // Checked together with the insertion: the destructor either finds the socket in the set or the
  // delivery gives up here.
  if (stopping_) return false;
  upstream_sockets_.insert(socket);
  return true;
}

void FaultProxy::unwatch(int socket) {
  std::lock_guard lock(mutex_);
  upstream_sockets_.erase(socket);
}

}  // namespace market::test
