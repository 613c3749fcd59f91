/*
 * Runs the worker threads behind the gate. An accepted socket becomes a Connection and goes to the
 * gate, which calls queue() when a request is ready; a worker takes it, answers it and either
 * readmits the connection or closes it. The stop pipe is passed to every answer so that waits for
 * a body can be broken off.
 */
#include "market/app/connection_workers.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>

#include "market/app/thread_failure.hpp"

namespace market::app {

// The gate's thread may call queue() as soon as gate_ is built, so the lock, condition and queue
// must stay declared before gate_.
ConnectionWorkers::ConnectionWorkers(std::size_t workers, const ConnectionGate::Limits& limits,
                                     Answer answer)
    : answer_(std::move(answer)), gate_(limits, [this](std::unique_ptr<Connection> connection) {
        queue(std::move(connection));
      }) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  stop_read_ = ends[0];
  stop_write_ = ends[1];
  try {
    for (std::size_t i = 0; i < workers; ++i) {
      workers_.emplace_back([this] {
        try {
          work();
        } catch (...) {
          report_thread_failure("sunucu işçisi", std::current_exception());
        }
      });
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so the workers already started are
    // joined here.
    shutdown();
    ::close(stop_read_);
    ::close(stop_write_);
    throw;
  }
}

ConnectionWorkers::~ConnectionWorkers() {
  shutdown();
  ::close(stop_read_);
  ::close(stop_write_);
}

void ConnectionWorkers::shutdown() {
  std::call_once(stopped_, [this] {
    // Never drained: every wait for a body from now on ends at once.
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(stop_write_, &byte, 1);
    // The gate stops before stopping_ is set; the other way round, it could queue a request after
    // the workers had left.
    gate_.stop();
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  });
}

void ConnectionWorkers::admit(socket_t socket) {
  std::unique_ptr<Connection> connection(new (std::nothrow) Connection(socket));
  // Nothing owns the socket yet when the allocation fails, so it is closed by hand.
  if (!connection) {
    ::close(socket);
    return;
  }
  try {
    gate_.admit(std::move(connection));
  } catch (...) {
    report_thread_failure("bağlantı kabulü", std::current_exception());
  }
}

void ConnectionWorkers::queue(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard guard(lock_);
    ready_.push_back(std::move(connection));
  }
  queued_.notify_one();
}

void ConnectionWorkers::work() {
  ::pthread_setname_np(::pthread_self(), "sunucu-isci");
  for (;;) {
    std::unique_ptr<Connection> connection;
    {
      std::unique_lock guard(lock_);
      queued_.wait(guard, [this] { return stopping_ || !ready_.empty(); });
      // Empty here means stopping; requests still queued are answered first.
      if (ready_.empty()) return;
      connection = std::move(ready_.front());
      ready_.pop_front();
    }
    answer_one(std::move(connection));
  }
}

void ConnectionWorkers::answer_one(std::unique_ptr<Connection> connection) {
  // Read now, because the connection may be gone after the answer.
  const bool streamed = connection->next.state == RequestFraming::State::streamed;
  try {
    if (answer_(*connection, stop_read_)) gate_.admit(std::move(connection));
  } catch (...) {
    report_thread_failure("sunucu işçisi", std::current_exception());
  }
  connection.reset();
  // Reached even when the answer threw, or the slot would stay taken for good.
  if (streamed) gate_.stream_done();
}

}  // namespace market::app
