#include "market/db/sqlite/connection.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "market/db/error.hpp"
#include "market/db/sqlite/wal_checkpointer.hpp"
#include "market/db/sqlite/wal_gather.hpp"

namespace market::db {
namespace {

constexpr int BUSY_TIMEOUT_MS = 30000;
// Statements built from lists of varying length would otherwise pile up.
constexpr std::size_t MAX_CACHED_STATEMENTS = 256;

// Creates the file with owner-only permissions before SQLite does, since SQLite would
// create it readable by everyone (subject to the umask).
void create_private(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

Value column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
      return Value();
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
    }
  }
}

// Turning a new file's journal into a write-ahead log needs an exclusive lock, and SQLite
// answers at once with SQLITE_BUSY, without its busy handler, when another connection holds
// a shared one (waiting could deadlock): two processes opening a new file together retry
// here for as long as the busy time-out would have waited.
int enter_wal_mode(sqlite3* db) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(BUSY_TIMEOUT_MS);
  while (true) {
    const int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int report_commit(void* checkpointer, sqlite3* db, const char* schema, int frames_in_log) {
  if (static_cast<WalCheckpointer*>(checkpointer)->committed(frames_in_log)) {
    // As SQLite's own automatic checkpoint does; a failure leaves the log as it is.
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  return SQLITE_OK;
}

// Resets the statement however `run` ends, so its read lock and bindings never linger.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file, WalCheckpointer* checkpointer,
                                   const std::string& vfs) {
  const char* layer = wal_gathering_vfs(vfs);
  if (!layer) throw DbError("no SQLite file layer named " + vfs);
  create_private(file);
  const int rc = sqlite3_open_v2(
      file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, layer);
  if (rc != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    throw DbError("cannot open " + file.string() + ": " + message);
  }
  try {
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
    if (enter_wal_mode(db_) != SQLITE_OK) fail("cannot use a write-ahead log");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    exec("PRAGMA busy_timeout=30000");
    if (checkpointer) {
      exec("PRAGMA wal_autocheckpoint=0");
      sqlite3_wal_hook(db_, report_commit, checkpointer);
    }
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

SqliteConnection::~SqliteConnection() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqliteConnection::fail(std::string_view what) const {
  const std::string message = std::string(what) + ": " + sqlite3_errmsg(db_);
  if ((sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL) throw DiskFullError(message);
  throw DbError(message);
}

sqlite3_stmt* SqliteConnection::prepared(std::string_view sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  if (statements_.size() >= MAX_CACHED_STATEMENTS) {
    for (auto& [text, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    fail("cannot prepare statement");
  }
  statements_.emplace(std::string(sql), stmt);
  return stmt;
}

std::int64_t SqliteConnection::run(std::string_view sql, const Params& params, const RowSink* sink,
                                   std::vector<std::string>* columns) {
  sqlite3_stmt* stmt = prepared(sql);
  ResetOnExit reset{stmt};
  // JSON values are bound as their text, which must outlive the statement's steps.
  std::vector<std::string> json_texts;
  json_texts.reserve(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    const Value& v = params[i];
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case ValueKind::null:
        rc = sqlite3_bind_null(stmt, at);
        break;
      case ValueKind::integer:
        rc = sqlite3_bind_int64(stmt, at, v.as_int());
        break;
      case ValueKind::floating:
        rc = sqlite3_bind_double(stmt, at, v.as_double());
        break;
      case ValueKind::boolean:
        rc = sqlite3_bind_int(stmt, at, v.as_bool() ? 1 : 0);
        break;
      case ValueKind::text:
        rc = sqlite3_bind_text64(stmt, at, v.as_text().data(), v.as_text().size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
        break;
      case ValueKind::json:
        json_texts.push_back(v.as_json().dump());
        rc = sqlite3_bind_text64(stmt, at, json_texts.back().data(), json_texts.back().size(),
                                 SQLITE_STATIC, SQLITE_UTF8);
        break;
    }
    if (rc != SQLITE_OK) fail("cannot bind value");
  }
  const int width = sqlite3_column_count(stmt);
  if (columns) {
    columns->clear();
    for (int i = 0; i < width; ++i) columns->emplace_back(sqlite3_column_name(stmt, i));
  }
  while (true) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail("statement failed");
    if (!sink) continue;
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) values.push_back(column_value(stmt, i));
    (*sink)(values);
  }
  return sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes64(db_);
}

void SqliteConnection::exec(std::string_view sql) {
  // Every request begins and ends a transaction: single statements keep their compiled form.
  if (sql.find(';') == std::string_view::npos) {
    run(sql, {}, nullptr, nullptr);
    return;
  }
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail("statement failed");
  }
}

bool SqliteConnection::alive() {
  return db_ != nullptr;
}

}  // namespace market::db
