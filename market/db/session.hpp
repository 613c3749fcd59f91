#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "market/db/connection.hpp"
#include "market/db/database.hpp"
#include "market/db/query.hpp"
#include "market/db/row.hpp"

namespace market::db {

// A unit of work: one connection's transaction for one request or one background task.
//
// Threads and lifetime. A session is used by one thread only and is never shared. It
// borrows a pooled connection at its first statement and gives it back when the
// transaction ends (commit, rollback) or the session closes. The Database must outlive it.
//
// Transactions. On SQLite reads run in autocommit until the first write; the first write
// (a flush with something to write, `execute`, `next_seq`, `kv_set`) starts the transaction
// with the write lock (BEGIN IMMEDIATE, waiting up to 30 s for another writer). On
// PostgreSQL the first statement of any kind starts a READ COMMITTED transaction. Nothing is
// committed until `commit`; the destructor rolls back whatever was not committed.
//
// Rows. `add` queues new rows; rows read through `get`, `query` or `load` enter an identity
// map, so one row read twice is one object, and a row already in the map is returned as it
// is in memory (its pending changes win over what the database holds). Reads never flush:
// an operation's checks see the database as it was before the operation's own unflushed
// writes. Rows keep their values after commit, so a reply may be built from them. A changed
// row's update writes only the columns that changed (so sessions changing different columns
// of one row keep both changes) and fails with DbError when the row is no longer there.
//
// Stamping. `flush` first stamps the synchronised rows it is about to write: the new ones
// in the order they were added, then the loaded rows whose values really changed (a row
// whose assignments all restored the loaded values is dropped and stamps nothing). Each
// gets `hlc` (one clock tick per row, the row's previous clock value absorbed first),
// `updated_at` (one `now_iso` for the whole flush) and `seq` (one reservation per flush),
// following these rules:
//
//   situation                              hlc / updated_at     seq
//   local write                            new / now            next local number
//   row applied from a pull (local)        kept from the row    0, so it is never pushed
//   cloud write                            new / now            next global number
//   row applied from a push (cloud)        kept from the row    next global number
//
// "Applied" means the session's `sync_apply` flag is set; "cloud" is the mode of the
// session's Database. On the cloud a flush first takes
// the write lock of every organisation among its rows, in sorted order (`lock_org`); in
// local mode it records the last clock value under `hlc_last` in `kv` (see local_clock.hpp).
// Service tables are written without stamps.
//
// Failures. A flush that fails rolls the whole transaction back before passing the error
// on, so a half-written flush can never be committed. Database failures are DbError; a
// value a column does not take is core::BizError, refused at assignment.
class Session {
 public:
  explicit Session(Database& db);
  Session(Session&&) noexcept = default;
  Session& operator=(Session&&) = delete;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  Database& database() const { return *db_; }
  const Dialect& dialect() const { return db_->dialect(); }

  // Queues a new row (from Row::create) to be inserted at the next flush and returns it.
  // Adding a row that is already queued, or already loaded in this session, does nothing.
  // Throws std::logic_error for a row queued in or loaded by another session (or by this
  // one before a rollback): load it again instead.
  RowPtr add(RowPtr row);

  // The row of `table` whose primary key is `id`, or nullptr. Unflushed new rows are not
  // found.
  RowPtr get(const Table& table, std::string_view id);

  // A query of `table`'s rows (see query.hpp).
  Query query(const Table& table);

  // Rows of `table` from `sql`, which must select every column of the table in declaration
  // order (start it with select_sql(table)), through the identity map.
  std::vector<RowPtr> load(const Table& table, std::string_view sql, const Params& params = {});

  // Stamps and writes every pending change; the transaction stays open.
  void flush();
  // Flushes, then commits. The session may go on with a new transaction afterwards. Throws
  // DbError when the database does not commit, and nothing of the transaction is stored: on
  // PostgreSQL so once any statement of it failed, even if the caller went on; on SQLite a
  // failed statement undoes only itself unless it ended the transaction (a conflict clause
  // of ROLLBACK, a full disk).
  void commit();
  // Discards the transaction, every queued new row and the identity map (rows already
  // handed out keep their values but belong to no session).
  void rollback();

  // Raw SQL with "?" placeholders, for aggregates and statements the row interface does not
  // cover. `select` reads; `execute` writes (it starts the write transaction first) and
  // bypasses stamping, so it must not change synchronised rows unless the caller means
  // their stamps to stay as they are. Neither flushes.
  ResultSet select(std::string_view sql, const Params& params = {});
  Value scalar(std::string_view sql, const Params& params = {});
  ResultSet execute(std::string_view sql, const Params& params = {});
  // A schema statement without placeholders, run unprepared inside the write transaction.
  void execute_schema(std::string_view sql);

  // Starts the write transaction unless it is open.
  void begin_write();
  // For a session that will write: on SQLite its first read starts the write transaction
  // when no other writer holds or awaits the turn, so that it reads on the writer's
  // connection, the only one whose page cache no commit empties; otherwise it reads as any
  // session does. Not for sessions that may read at length before writing, as they would
  // keep other writers waiting.
  void read_on_writer_when_idle() { read_on_writer_ = true; }
  bool in_transaction() const { return in_transaction_; }
  // Ends the open transaction and starts one in which every later read sees the same
  // snapshot of the database (taken at its first read), for figures that must agree with each
  // other: a deferred read transaction on SQLite, REPEATABLE READ READ ONLY on PostgreSQL.
  // The snapshot lasts until commit, rollback or the first write, which ends it before the
  // write transaction starts. The session must not have written: queued rows or a SQLite
  // write transaction throw std::logic_error (on PostgreSQL the caller guarantees it).
  void begin_snapshot();

  // Named flags: `sync_apply` (rows are being applied from sync) and `org_locked` (this
  // transaction holds an organisation's write lock). An absent flag is false.
  bool flag(std::string_view name) const;
  void set_flag(std::string_view name, bool on = true);

 private:
  friend void lock_org(Session& session, std::string_view org_id);

  Connection& connection();
  void rollback_or_discard() noexcept;
  void ensure_transaction_for_read();
  void begin_write_on(std::unique_ptr<Database::WriteLease> write);
  void end_transaction(std::string_view statement);
  void forget_rows();
  RowPtr remember(const Table& table, std::vector<Value> raw);
  void write_new(const std::vector<Row*>& rows);
  void write_changes(Row& row);

  Database* db_;
  std::uint64_t serial_;
  std::unique_ptr<Database::Lease> lease_;
  std::unique_ptr<Database::WriteLease> write_lease_;  // held while a SQLite write is open
  bool in_transaction_ = false;
  bool reading_only_ = false;  // the open SQLite transaction has not written yet
  bool read_on_writer_ = false;
  std::vector<RowPtr> pending_;
  std::vector<RowPtr> loaded_;
  std::unordered_map<const Table*,
                     std::unordered_map<std::string, RowPtr, TextHash, std::equal_to<>>>
      identity_;
  std::map<std::string, bool, std::less<>> flags_;
  std::set<std::string, std::less<>> locked_orgs_;
};

// Sets a session flag for the life of the scope and removes it however the scope ends.
class ScopedFlag {
 public:
  ScopedFlag(Session& session, std::string name) : session_(session), name_(std::move(name)) {
    session_.set_flag(name_, true);
  }
  ~ScopedFlag() { session_.set_flag(name_, false); }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  Session& session_;
  std::string name_;
};

// A new session of the process-wide database, for background work and explicit use.
Session SessionLocal();

// The session of one HTTP request. It never commits by itself: endpoints commit, and
// whatever they did not commit is rolled back when the request ends and the session closes.
Session get_db();

// Runs `work` with a new session of the process-wide database and commits when it returns
// normally; when it throws, the transaction is rolled back and the exception passed on.
// Returns what `work` returns.
template <class Work>
auto db_session(Work&& work) -> std::invoke_result_t<Work&, Session&> {
  Session session = SessionLocal();
  if constexpr (std::is_void_v<std::invoke_result_t<Work&, Session&>>) {
    work(session);
    session.commit();
  } else {
    auto result = work(session);
    session.commit();
    return result;
  }
}

// On PostgreSQL, takes the transaction-scoped write lock of organisation `org_id` (an
// advisory lock on hashtext(org_id)), waiting while another transaction holds it, and sets
// `org_locked`. Held until commit or rollback, which drop `org_locked`. A lock this
// transaction already holds is not taken again. On SQLite it does nothing: the single
// writer lock already serialises all writers.
void lock_org(Session& session, std::string_view org_id);

// Reserves `n` (≥ 1) consecutive change sequence numbers within the session's transaction
// and returns the last; the caller uses the n numbers ending at it. SQLite: the "main" row
// of `seq_counter` grows by n, and its write lock keeps numbers in commit order. PostgreSQL:
// n values of `market_sync_seq` drawn in one statement; the numbers are increasing within
// one organisation as long as its writers hold its lock. Throws std::invalid_argument for
// n < 1 and DbError when the counter is missing (the schema was never migrated).
std::int64_t next_seq(Session& session, std::int64_t n = 1);

}  // namespace market::db
