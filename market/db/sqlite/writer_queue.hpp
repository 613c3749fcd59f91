#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace market::db {

// First come, first served among the writers of one process. SQLite admits one writer at a
// time and lets the others poll with growing sleeps in no particular order, so under load
// one sale could wait seconds while later ones pass; queueing here first gives every writer
// its turn in the order it asked. Thread-safe.
class WriterQueue {
 public:
  // Holding a turn is holding the right to write; destroying it passes the turn on.
  class Turn {
   public:
    explicit Turn(WriterQueue& queue) : queue_(queue) {}
    ~Turn() { queue_.release(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    WriterQueue& queue_;
  };

  // Waits until every writer that asked earlier has had its turn and the current one has
  // ended. Throws DbError after `patience` without a turn, leaving the queue as if it had
  // never asked.
  std::unique_ptr<Turn> wait_for_turn(std::chrono::milliseconds patience);
  // The turn at once when nobody writes or waits for it; null otherwise, without queueing.
  std::unique_ptr<Turn> take_if_idle();
  // How many writers wait for their turn now.
  std::size_t waiting() const;

 private:
  void release();

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::uint64_t> waiting_;
  std::uint64_t next_ticket_ = 0;
  bool writing_ = false;
};

}  // namespace market::db
