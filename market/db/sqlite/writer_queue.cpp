/*
 * Serves writers in ticket order under one mutex: the front ticket proceeds once writing_ is
 * clear, and destroying its Turn clears it again.
 */
#include "market/db/sqlite/writer_queue.hpp"

#include <algorithm>

#include "market/db/error.hpp"

namespace market::db {

std::unique_ptr<WriterQueue::Turn> WriterQueue::wait_for_turn(std::chrono::milliseconds patience) {
  std::unique_lock guard(lock_);
  const std::uint64_t ticket = next_ticket_++;
  waiting_.push_back(ticket);
  const bool mine =
      changed_.wait_for(guard, patience, [&] { return !writing_ && waiting_.front() == ticket; });
  if (!mine) {
    // The ticket may stand anywhere in the queue; left there, it would block all behind it once at
    // the front.
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
    changed_.notify_all();
    throw DbError("database is locked: no turn to write within the time-out");
  }
  waiting_.pop_front();
  writing_ = true;
  return std::make_unique<Turn>(*this);
}

std::unique_ptr<WriterQueue::Turn> WriterQueue::take_if_idle() {
  std::lock_guard guard(lock_);
  // After a release writing_ is false before the front waiter wakes, so waiting_ is checked too.
  if (writing_ || !waiting_.empty()) return nullptr;
  writing_ = true;
  return std::make_unique<Turn>(*this);
}

std::size_t WriterQueue::waiting() const {
  std::lock_guard guard(lock_);
  return waiting_.size();
}

void WriterQueue::release() {
  {
    std::lock_guard guard(lock_);
    writing_ = false;
  }
  // Wakes all, since only the front ticket's thread can proceed and notify_one might pick another.
  changed_.notify_all();
}

}  // namespace market::db
