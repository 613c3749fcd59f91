#include "market/db/sqlite/wal_checkpointer.hpp"

#include <pthread.h>

#include <exception>
#include <memory>

#include "market/db/sqlite/connection.hpp"
#include "market/log.hpp"

namespace market::db {

WalCheckpointer::WalCheckpointer(std::filesystem::path file, std::string vfs)
    : file_(std::move(file)), vfs_(std::move(vfs)), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool WalCheckpointer::committed(int frames_in_log) {
  if (frames_in_log >= LONG_LOG) return true;
  if (frames_in_log < CHECKPOINT_FRAMES) return false;
  {
    std::lock_guard guard(lock_);
    due_ = true;
  }
  wake_.notify_all();
  return false;
}

std::uint64_t WalCheckpointer::checkpoints() const {
  std::lock_guard guard(lock_);
  return checkpoints_;
}

void WalCheckpointer::run() {
  // A thread takes the name of the one that started it, which would otherwise be whichever
  // thread opened the database first.
  ::pthread_setname_np(::pthread_self(), "wal-checkpoint");
  std::unique_ptr<SqliteConnection> connection;
  std::unique_lock guard(lock_);
  while (true) {
    wake_.wait(guard, [this] { return due_ || stopping_; });
    if (stopping_) return;
    due_ = false;
    guard.unlock();
    bool done = false;
    try {
      if (!connection) connection = std::make_unique<SqliteConnection>(file_, nullptr, vfs_);
      connection->exec("PRAGMA wal_checkpoint(PASSIVE)");
      done = true;
    } catch (const std::exception& e) {
      // The log only grows until the next commit asks again; nothing is lost meanwhile.
      logger("market.db")->warn("günlük dosyası veritabanına aktarılamadı: {}", e.what());
      connection.reset();
    }
    guard.lock();
    if (done) ++checkpoints_;
  }
}

}  // namespace market::db
