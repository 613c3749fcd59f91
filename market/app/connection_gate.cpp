/*
 * Keeps client connections on one polling thread until each has a request that can be handed to
 * `ready_`. Other threads touch only the arrivals list, the stop flag, the stream counter and the
 * wake-up pipe; the waiting list belongs to the gate's thread and needs no lock. Each round polls,
 * reads from the ready sockets, places new arrivals, gives free stream slots to parked connections
 * and closes those out of time. Connections closed or handed on during a round leave a null entry,
 * which is swept out later.
 */
#include "market/app/connection_gate.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "market/app/thread_failure.hpp"

namespace market::app {
namespace {

using Clock = Connection::Clock;
using State = RequestFraming::State;

// Caps one read at 16,384 bytes, so a fast sender gets one chunk per round and the other
// connections get their turn.
constexpr std::size_t RECEIVE_CHUNK = 16 * 1024;

bool is_parked(const Connection& connection) {
  return connection.next.state == State::streamed;
}

}  // namespace

// The thread starts last, because run() polls the pipe made above it. Both pipe ends are
// non-blocking: draining must end when the pipe is empty, and wake() must not hang on a full one.
ConnectionGate::ConnectionGate(Limits limits, Ready ready)
    : limits_(limits), ready_(std::move(ready)) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  wake_read_ = ends[0];
  wake_write_ = ends[1];
  thread_ = std::thread([this] { run(); });
}

ConnectionGate::~ConnectionGate() {
  // Joins the thread before the pipe is closed, as the thread still polls it until then.
  stop();
  ::close(wake_read_);
  ::close(wake_write_);
}

void ConnectionGate::admit(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard guard(lock_);
    // Returning destroys the connection. The flag is checked under the same lock that guards
    // arrivals_, so nothing can be added after run() has cleared the list for the last time.
    if (stopping_) return;
    arrivals_.push_back(std::move(connection));
  }
  wake();
}

void ConnectionGate::stream_done() {
  // The slot is freed before the wake-up, so that the woken thread finds it in unpark().
  streams_.fetch_sub(1);
  wake();
}

void ConnectionGate::stop() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake();
  // Concurrent callers all wait here until the one join is done.
  std::call_once(joined_, [this] { thread_.join(); });
}

void ConnectionGate::wake() {
  // A full pipe already holds a wake-up.
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(wake_write_, &byte, 1);
}

void ConnectionGate::run() {
  ::pthread_setname_np(::pthread_self(), "sunucu-kapi");
  for (;;) {
    try {
      serve_until_stopped();
      break;
    } catch (...) {
      // The stream counter is deliberately left alone: requests already handed on still occupy
      // their slots and will report through stream_done().
      report_thread_failure("bağlantı kapısı", std::current_exception());
      // The waiting connections are given up, so that the gate starts afresh.
      waiting_.clear();
    }
  }
  waiting_.clear();
  std::lock_guard guard(lock_);
  arrivals_.clear();
}

void ConnectionGate::serve_until_stopped() {
  for (;;) {
    const int timeout = prepare_poll();
    if (::poll(polled_.data(), polled_.size(), timeout) < 0 && errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    if (polled_[0].revents != 0) {
      char drained[64];
      // Drained before arrivals_ is taken: a byte written after this point makes the next poll
      // return at once, whereas draining later could swallow the signal for a connection not yet
      // taken.
      while (::read(wake_read_, drained, sizeof drained) > 0) {
      }
    }
    // Entry 0 is the pipe, so polled_[i] belongs to waiting_[i - 1]. This holds only while
    // waiting_ keeps its length, hence receive() nulls entries and place() runs afterwards.
    for (std::size_t i = 1; i < polled_.size(); ++i) {
      if (polled_[i].revents != 0 && waiting_[i - 1]) receive(waiting_[i - 1]);
    }
    std::vector<std::unique_ptr<Connection>> arrived;
    {
      std::lock_guard guard(lock_);
      if (stopping_) return;
      arrived.swap(arrivals_);
    }
    for (std::unique_ptr<Connection>& connection : arrived) place(std::move(connection));
    unpark();
    // Comes after unpark(), so a parked connection that gets a slot in this round is not closed
    // for its deadline.
    close_expired();
  }
}

int ConnectionGate::prepare_poll() {
  drop_closed();
  polled_.clear();
  polled_.push_back(pollfd{wake_read_, POLLIN, 0});
  if (waiting_.empty()) return -1;
  Clock::time_point nearest = Clock::time_point::max();
  for (const std::unique_ptr<Connection>& connection : waiting_) {
    // A parked connection is not read from; poll still tells when it fails.
    const short events = is_parked(*connection) ? 0 : POLLIN;
    polled_.push_back(pollfd{connection->socket(), events, 0});
    nearest = std::min(nearest, connection->deadline);
  }
  // Rounded up so poll does not return just short of the deadline: 1.2 ms left gives 2. A passed
  // deadline gives 0, and 90 s left gives 60,000, after which the next round computes the rest.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000));
}

void ConnectionGate::receive(std::unique_ptr<Connection>& waiting) {
  Connection& connection = *waiting;
  if (is_parked(connection)) {
    waiting.reset();  // only a failure wakes a parked connection
    return;
  }
  const bool first_byte = connection.unread().empty();
  // Bounds what one client can make the gate hold: with limits of 16 KiB and 64 KiB and 70 KiB
  // unread, at most 10 KiB more is read.
  const std::size_t room = limits_.max_head + limits_.max_body - connection.unread().size();
  const ssize_t received = connection.receive(std::min(RECEIVE_CHUNK, room));
  if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (received <= 0) {
    // The client has closed or failed before its request arrived whole.
    waiting.reset();
    return;
  }
  // Remembered so that the body's time is set once, when the head completes; otherwise every
  // further chunk would push the deadline back.
  const bool had_head = connection.next.head > 0;
  connection.next = frame_request(connection.unread(), limits_.max_head, limits_.max_body,
                                  connection.next.resume);
  if (first_byte) connection.deadline = Clock::now() + limits_.head_time;
  if (!had_head) wait_for_body(connection);
  if (connection.next.state == State::refused) {
    waiting.reset();
  } else if (connection.next.state != State::incomplete) {
    try_hand_on(waiting);
  }
}

void ConnectionGate::place(std::unique_ptr<Connection> connection) {
  const Clock::time_point now = Clock::now();
  connection->next = frame_request(connection->unread(), limits_.max_head, limits_.max_body);
  connection->waiting_since = now;
  connection->deadline =
      now + (connection->unread().empty() ? limits_.idle_time : limits_.head_time);
  wait_for_body(*connection);
  if (connection->next.state == State::refused) return;
  if (connection->next.state != State::incomplete && try_hand_on(connection)) return;
  // Sweeps first, so null entries neither count towards the limit nor get dereferenced in the
  // comparison below.
  drop_closed();
  if (waiting_.size() >= limits_.max_waiting) {
    const auto longest = std::min_element(
        waiting_.begin(), waiting_.end(),
        [](const auto& a, const auto& b) { return a->waiting_since < b->waiting_since; });
    waiting_.erase(longest);
  }
  waiting_.push_back(std::move(connection));
}

void ConnectionGate::wait_for_body(Connection& connection) const {
  const RequestFraming& framing = connection.next;
  if (framing.state == State::incomplete && framing.head > 0) {
    connection.deadline = Clock::now() + body_time(framing.declared_body.value_or(0));
  }
}

bool ConnectionGate::try_hand_on(std::unique_ptr<Connection>& connection) {
  const bool streamed = connection->next.state == State::streamed;
  if (streamed) {
    // Check and increment need not be one atomic step: only the gate's thread adds, and other
    // threads can only lower the count.
    if (streams_.load() >= limits_.stream_slots) return false;
    streams_.fetch_add(1);
  }
  try {
    ready_(std::move(connection));
  } catch (...) {
    // No worker received the request, so no stream_done() will come to return the slot.
    if (streamed) streams_.fetch_sub(1);
    throw;
  }
  return true;
}

void ConnectionGate::unpark() {
  while (streams_.load() < limits_.stream_slots) {
    std::unique_ptr<Connection>* oldest = nullptr;
    for (std::unique_ptr<Connection>& waiting : waiting_) {
      if (waiting && is_parked(*waiting) &&
          (!oldest || waiting->waiting_since < (*oldest)->waiting_since)) {
        oldest = &waiting;
      }
    }
    if (!oldest) return;
    // The result can be ignored, since the loop condition has just seen a free slot. The entry
    // becomes null, so the next pass finds the next oldest.
    try_hand_on(*oldest);
  }
}

void ConnectionGate::close_expired() {
  const Clock::time_point now = Clock::now();
  for (std::unique_ptr<Connection>& waiting : waiting_) {
    if (waiting && waiting->deadline <= now) waiting.reset();
  }
}

void ConnectionGate::drop_closed() {
  std::erase(waiting_, nullptr);
}

}  // namespace market::app
