#include "market/app/server/connection_pool.hpp"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

#include "market/app/server/thread_failure.hpp"

namespace market::app {
namespace {

using Clock = Connection::Clock;
using State = RequestFraming::State;

// Epoll tags of the two descriptors that are no connection; connections count from there.
constexpr std::uint64_t STOP_TAG = 0;
constexpr std::uint64_t SWEEP_TAG = 1;
constexpr std::uint64_t FIRST_CONNECTION = 2;

constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(250);
constexpr std::size_t RECEIVE_CHUNK = 16 * 1024;

int checked(int result, const char* what) {
  if (result < 0) throw std::system_error(errno, std::generic_category(), what);
  return result;
}

void watch(int epoll, int fd, int operation, std::uint32_t events, std::uint64_t tag) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = tag;
  checked(::epoll_ctl(epoll, operation, fd, &event), "epoll_ctl");
}

}  // namespace

ConnectionPool::Descriptor::~Descriptor() {
  if (fd >= 0) ::close(fd);
}

ConnectionPool::ConnectionPool(std::size_t workers, const Limits& limits, Answer answer)
    : limits_(limits), answer_(std::move(answer)), next_id_(FIRST_CONNECTION) {
  epoll_.fd = checked(::epoll_create1(EPOLL_CLOEXEC), "epoll_create1");
  stop_.fd = checked(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd");
  sweep_.fd = checked(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK), "timerfd");
  const timespec interval{0, std::chrono::nanoseconds(SWEEP_INTERVAL).count()};
  const itimerspec ticks{interval, interval};
  checked(::timerfd_settime(sweep_.fd, 0, &ticks, nullptr), "timerfd_settime");
  watch(epoll_.fd, stop_.fd, EPOLL_CTL_ADD, EPOLLIN, STOP_TAG);
  watch(epoll_.fd, sweep_.fd, EPOLL_CTL_ADD, EPOLLIN, SWEEP_TAG);
  try {
    for (std::size_t i = 0; i < workers; ++i) {
      workers_.emplace_back([this] {
        ::pthread_setname_np(::pthread_self(), "sunucu-isci");
        try {
          work();
        } catch (...) {
          report_thread_failure("sunucu işçisi", std::current_exception());
        }
      });
    }
  } catch (...) {
    shutdown();
    throw;
  }
}

ConnectionPool::~ConnectionPool() {
  shutdown();
}

void ConnectionPool::shutdown() {
  std::call_once(stopped_, [this] {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_.fd, &one, sizeof one);
    for (std::thread& worker : workers_) worker.join();
    std::lock_guard guard(lock_);
    waiting_.clear();
  });
}

void ConnectionPool::admit(socket_t socket) {
  std::unique_ptr<Connection> connection(new (std::nothrow) Connection(socket, next_id_++));
  if (!connection) {
    ::close(socket);
    return;
  }
  try {
    begin_wait(*connection);
    wait(std::move(connection), EPOLL_CTL_ADD);
  } catch (...) {
    report_thread_failure("bağlantı kabulü", std::current_exception());
  }
}

void ConnectionPool::work() {
  for (;;) {
    epoll_event event{};
    if (::epoll_wait(epoll_.fd, &event, 1, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "epoll_wait");
    }
    if (event.data.u64 == STOP_TAG) return;
    try {
      if (event.data.u64 == SWEEP_TAG) {
        close_expired();
      } else if (std::unique_ptr<Connection> connection = take(event.data.u64)) {
        serve(std::move(connection), true);
      }
      while (std::unique_ptr<Connection> parked = take_parked()) serve(std::move(parked), false);
    } catch (...) {
      report_thread_failure("sunucu işçisi", std::current_exception());
    }
  }
}

void ConnectionPool::serve(std::unique_ptr<Connection> connection, bool readable) {
  if (readable && !receive(*connection)) return;
  for (;;) {
    const State state = connection->next.state;
    if (state == State::refused) return;
    if (state == State::incomplete) {
      wait(std::move(connection), EPOLL_CTL_MOD);
      return;
    }
    if (state == State::streamed && !(connection = slot_or_park(std::move(connection)))) return;
    if (!answer(*connection)) return;
    begin_wait(*connection);
  }
}

bool ConnectionPool::receive(Connection& connection) {
  const bool first_byte = connection.unread().empty();
  const bool had_head = connection.next.head > 0;
  // An incomplete framing leaves room: its head is shorter than `max_head` or, once ended,
  // its body shorter than `max_body`.
  const std::size_t room = limits_.max_head + limits_.max_body - connection.unread().size();
  const ssize_t received = connection.receive(std::min(RECEIVE_CHUNK, room));
  if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  // Otherwise the client has closed or failed before its request arrived whole.
  if (received <= 0) return false;
  connection.next = frame_request(connection.unread(), limits_.max_head, limits_.max_body,
                                  connection.next.resume);
  if (first_byte) connection.deadline = Clock::now() + limits_.head_time;
  if (!had_head) time_body(connection);
  return true;
}

bool ConnectionPool::answer(Connection& connection) {
  const bool streamed = connection.next.state == State::streamed;
  bool keep = false;
  try {
    keep = answer_(connection, stop_.fd);
  } catch (...) {
    report_thread_failure("sunucu işçisi", std::current_exception());
  }
  if (streamed) release_slot();
  return keep;
}

void ConnectionPool::begin_wait(Connection& connection) const {
  const Clock::time_point now = Clock::now();
  connection.next = frame_request(connection.unread(), limits_.max_head, limits_.max_body);
  connection.waiting_since = now;
  connection.deadline = now + (connection.unread().empty() ? limits_.idle_time : limits_.head_time);
  time_body(connection);
}

void ConnectionPool::time_body(Connection& connection) const {
  const RequestFraming& framing = connection.next;
  if (framing.state == State::incomplete && framing.head > 0) {
    connection.deadline = Clock::now() + body_time(framing.declared_body.value_or(0));
  }
}

void ConnectionPool::wait(std::unique_ptr<Connection> connection, int watch_operation) {
  socket_t descriptor = INVALID_SOCKET;
  std::uint64_t id = 0;
  {
    std::lock_guard guard(lock_);
    if (stopping_) return;
    const Connection& waiting = insert(std::move(connection));
    descriptor = waiting.socket();
    id = waiting.id();
  }
  // Outside the lock, which every request takes: the descriptor stays this connection's own
  // however soon it is to be closed (`close_waiting`). One event at a time, so that no two
  // workers serve one connection.
  try {
    watch(epoll_.fd, descriptor, watch_operation, EPOLLIN | EPOLLONESHOT, id);
  } catch (...) {
    take(id);
    throw;
  }
}

std::unique_ptr<Connection> ConnectionPool::slot_or_park(std::unique_ptr<Connection> connection) {
  std::lock_guard guard(lock_);
  if (stopping_) return nullptr;
  if (streams_ < limits_.stream_slots) {
    ++streams_;
    return connection;
  }
  // It stays registered but unarmed: no event comes for it until a slot is free.
  insert(std::move(connection));
  ++parked_;
  return nullptr;
}

const Connection& ConnectionPool::insert(std::unique_ptr<Connection> connection) {
  if (waiting_.size() - closing_ >= limits_.max_waiting) {
    auto longest = waiting_.end();
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (!it->second->closing && (longest == waiting_.end() ||
                                   it->second->waiting_since < longest->second->waiting_since)) {
        longest = it;
      }
    }
    close_waiting(longest);
  }
  const Connection& waiting = *connection;
  waiting_.emplace(waiting.id(), std::move(connection));
  return waiting;
}

void ConnectionPool::close_waiting(Waiting::iterator waiting) {
  Connection& connection = *waiting->second;
  if (connection.next.state == State::streamed) {
    --parked_;
    waiting_.erase(waiting);
    return;
  }
  // A watched connection may be being armed on another thread right now: it is only shut
  // down, which wakes a worker for it once it is armed, and destroyed by that worker
  // (`take`), so its descriptor can never be reused by a newer connection while it is armed.
  ::shutdown(connection.socket(), SHUT_RDWR);
  connection.closing = true;
  ++closing_;
}

std::unique_ptr<Connection> ConnectionPool::take(std::uint64_t id) {
  std::lock_guard guard(lock_);
  const auto found = waiting_.find(id);
  // Closed meanwhile (it was parked when its time was up, or when it made room for another).
  if (found == waiting_.end()) return nullptr;
  std::unique_ptr<Connection> connection = std::move(found->second);
  waiting_.erase(found);
  if (!connection->closing) return connection;
  --closing_;
  return nullptr;
}

std::unique_ptr<Connection> ConnectionPool::take_parked() {
  // Whoever parks does so under the lock only once every slot is taken, and a slot is
  // released before this is called: a connection parked then is seen here.
  if (parked_.load() == 0) return nullptr;
  std::lock_guard guard(lock_);
  if (parked_.load() == 0 || streams_ >= limits_.stream_slots) return nullptr;
  auto oldest = waiting_.end();
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (it->second->next.state == State::streamed &&
        (oldest == waiting_.end() || it->second->waiting_since < oldest->second->waiting_since)) {
      oldest = it;
    }
  }
  std::unique_ptr<Connection> connection = std::move(oldest->second);
  waiting_.erase(oldest);
  --parked_;
  return connection;
}

void ConnectionPool::release_slot() {
  std::lock_guard guard(lock_);
  --streams_;
}

void ConnectionPool::close_expired() {
  std::uint64_t ticks = 0;
  // Another worker woken by the same tick has taken it.
  if (::read(sweep_.fd, &ticks, sizeof ticks) != sizeof ticks) return;
  const Clock::time_point now = Clock::now();
  std::lock_guard guard(lock_);
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    const auto waiting = it++;
    if (waiting->second->deadline <= now && !waiting->second->closing) close_waiting(waiting);
  }
}

}  // namespace market::app
