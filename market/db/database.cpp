/*
 * Hands out database connections by two routes. `acquire` lends pooled ones, counted by `open_`
 * under `lock_`, and a `Lease` returns its connection through `give_back`, which wakes a waiter.
 * On SQLite, write leases instead share the single `writer_`, guarded by a turn from the writer
 * queue and not counted against the pool's limit. `connect` creates the connections for both
 * routes.
 */
#include "market/db/database.hpp"

#include <chrono>

#include "market/config.hpp"
#include "market/db/error.hpp"
#include "market/db/postgres/connection.hpp"
#include "market/db/sqlite/connection.hpp"

namespace market::db {
namespace {

constexpr auto POOL_TIMEOUT = std::chrono::seconds(30);
// As long as SQLite's own wait for its lock.
constexpr auto WRITER_PATIENCE = std::chrono::seconds(30);

const SqliteDialect sqlite_dialect;
const PostgresDialect postgres_dialect;

bool is_sqlite_url(const std::string& url) {
  return url.starts_with("sqlite");
}

constexpr std::string_view VFS_PARAMETER = "?vfs=";

struct SqliteLocation {
  std::filesystem::path file;
  std::string vfs;
};

SqliteLocation sqlite_location(const std::string& url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) throw DbError("not an SQLite URL");
  std::string path = url.substr(scheme_end + 3);
  std::string vfs;
  if (const auto at = path.rfind(VFS_PARAMETER); at != std::string::npos) {
    vfs = path.substr(at + VFS_PARAMETER.size());
    path.erase(at);
  }
  // "sqlite:///x.db" names x.db; "sqlite:////abs/x.db" names /abs/x.db.
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  return {path, vfs};
}

std::mutex process_lock;
std::unique_ptr<Database> process_database;

}  // namespace

// `postgres_` must be computed from the member `url_`, since the parameter has already been moved
// from; this relies on `url_` being declared first.
Database::Database(std::string url, bool cloud)
    : url_(std::move(url)), cloud_(cloud), postgres_(!is_sqlite_url(url_)) {
  if (postgres_) return;
  try {
    SqliteLocation location = sqlite_location(url_);
    checkpointer_ = std::make_unique<WalCheckpointer>(location.file, location.vfs);
  } catch (const DbError&) {
    // A malformed URL fails at the first lease, as for PostgreSQL.
  }
}

Database::~Database() = default;

const Dialect& Database::dialect() const {
  if (postgres_) return postgres_dialect;
  return sqlite_dialect;
}

std::unique_ptr<Connection> Database::connect() const {
  if (postgres_) return std::make_unique<PostgresConnection>(url_);
  const SqliteLocation location = sqlite_location(url_);
  return std::make_unique<SqliteConnection>(location.file, checkpointer_.get(), location.vfs);
}

std::unique_ptr<Database::Lease> Database::acquire() {
  std::unique_lock guard(lock_);
  while (true) {
    if (!idle_.empty()) {
      std::unique_ptr<Connection> connection = std::move(idle_.back());
      idle_.pop_back();
      // `alive` may take a round trip to the server, so it runs unlocked. The connection stays
      // counted in `open_` meanwhile.
      guard.unlock();
      if (connection->alive()) return std::make_unique<Lease>(*this, std::move(connection));
      connection.reset();
      guard.lock();
      --open_;
      continue;
    }
    if (open_ < POOL_SIZE + MAX_OVERFLOW) {
      // The slot is claimed before unlocking, so threads connecting at the same time cannot exceed
      // the limit together. A failed connect returns the slot and wakes a waiter, which may try in
      // its turn.
      ++open_;
      guard.unlock();
      try {
        return std::make_unique<Lease>(*this, connect());
      } catch (...) {
        guard.lock();
        --open_;
        freed_.notify_one();
        throw;
      }
    }
    if (!freed_.wait_for(guard, POOL_TIMEOUT,
                         [&] { return !idle_.empty() || open_ < POOL_SIZE + MAX_OVERFLOW; })) {
      throw DbError("no database connection became free within 30 s");
    }
  }
}

void Database::give_back(std::unique_ptr<Connection> connection, bool reusable) {
  std::lock_guard guard(lock_);
  // A sixth idle connection is closed rather than kept. Either way one waiter can proceed, with
  // the idle connection or with the freed slot.
  if (reusable && idle_.size() < POOL_SIZE) {
    idle_.push_back(std::move(connection));
  } else {
    connection.reset();
    --open_;
  }
  freed_.notify_one();
}

std::unique_ptr<Database::WriteLease> Database::write_lease() {
  if (postgres_) return nullptr;
  return std::make_unique<WriteLease>(*this, writers_.wait_for_turn(WRITER_PATIENCE));
}

std::unique_ptr<Database::WriteLease> Database::write_lease_if_idle() {
  if (postgres_) return nullptr;
  std::unique_ptr<WriterQueue::Turn> turn = writers_.take_if_idle();
  return turn ? std::make_unique<WriteLease>(*this, std::move(turn)) : nullptr;
}

Database::WriteLease::WriteLease(Database& owner, std::unique_ptr<WriterQueue::Turn> turn)
    : owner_(owner), turn_(std::move(turn)) {
  // Opened on the first turn, and again after a `discard`. The turn is already held here, so no
  // other writer touches `writer_`.
  if (!owner_.writer_) owner_.writer_ = owner_.connect();
}

Database::Lease::Lease(Database& owner, std::unique_ptr<Connection> connection)
    : owner_(owner), connection_(std::move(connection)) {}

Database::Lease::~Lease() {
  owner_.give_back(std::move(connection_), reusable_);
}

Database& database() {
  std::lock_guard guard(process_lock);
  // Checked under the lock, so simultaneous first callers get the same instance.
  if (!process_database) {
    process_database = std::make_unique<Database>(settings().database_url, settings().is_cloud());
  }
  return *process_database;
}

void close_database() {
  std::lock_guard guard(process_lock);
  process_database.reset();
}

}  // namespace market::db
