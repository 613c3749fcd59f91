/*
 * Runs one unit of work over a pooled connection or, once a write lease is granted, the writer's
 * connection. Transactions open on demand; loaded rows go through the identity map, and new ones
 * wait in pending_. flush stamps and writes both kinds, then commit or rollback ends the
 * transaction and gives the connections back. in_transaction_ and reading_only_ together tell
 * whether no transaction, a read one or a writable one is open.
 */
#include "market/db/session.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "market/db/error.hpp"
#include "market/db/sql.hpp"
#include "market/db/stamping.hpp"

namespace market::db {
namespace {

const std::string no_id;

// Atomic because sessions may be created on several threads. The first serial is 1, which leaves 0
// as the owner of a row that belongs to no session.
std::atomic<std::uint64_t> last_serial = 0;

// Below the placeholder limits of both databases (SQLite 32766, PostgreSQL 65535).
constexpr std::size_t MAX_BOUND_VALUES = 30000;

}  // namespace

Session::Session(Database& db) : db_(&db), serial_(++last_serial) {}

Session::~Session() {
  forget_rows();
  // A moved-from session can still have in_transaction_ set but holds no lease, and must not
  // borrow a connection just to roll back.
  if (in_transaction_ && (write_lease_ || lease_)) rollback_or_discard();
}

// The write connection wins while it is held, so reads after a write run in the same transaction
// and see it.
Connection& Session::connection() {
  if (write_lease_) return write_lease_->connection();
  if (!lease_) lease_ = db_->acquire();
  return **lease_;
}

void Session::rollback_or_discard() noexcept {
  try {
    connection().exec("ROLLBACK");
  } catch (...) {
    // A connection whose transaction may still be open is never used again.
    if (write_lease_) write_lease_->discard();
    if (lease_) lease_->discard();
  }
}

void Session::begin_write() {
  if (in_transaction_ && !reading_only_) return;
  if (reading_only_) {
    // A read transaction cannot become a write transaction once another connection has
    // committed; ending it first keeps what every read saw committed data.
    connection().exec("COMMIT");
    in_transaction_ = false;
    reading_only_ = false;
  }
  begin_write_on(db_->write_lease());
}

void Session::begin_write_on(std::unique_ptr<Database::WriteLease> write) {
  if (write) {
    // Runs before the lease is stored, so if it throws, the lease ends with the parameter and the
    // session does not count as writing.
    write->connection().exec(dialect().begin_write());
    write_lease_ = std::move(write);
    lease_.reset();  // what was read on it has been committed above
  } else {
    connection().exec(dialect().begin_write());
  }
  in_transaction_ = true;
}

void Session::ensure_transaction_for_read() {
  if (in_transaction_) return;
  if (dialect().reads_in_transaction()) {
    begin_write();
    return;
  }
  if (read_on_writer_) {
    // Without a lease the read goes on below in an ordinary read transaction instead of waiting.
    if (std::unique_ptr<Database::WriteLease> write = db_->write_lease_if_idle()) {
      begin_write_on(std::move(write));
      return;
    }
  }
  // One read transaction for all reads up to the first write: each statement on its own
  // would take and release SQLite's file locks.
  connection().exec("BEGIN");
  in_transaction_ = true;
  reading_only_ = true;
}

void Session::begin_snapshot() {
  if (!pending_.empty() || write_lease_) {
    throw std::logic_error("a snapshot is for a session that has not written");
  }
  if (in_transaction_) end_transaction("COMMIT");
  connection().exec(dialect().begin_snapshot());
  in_transaction_ = true;
  // Lets begin_write replace the snapshot when the first write comes.
  reading_only_ = true;
}

void Session::end_transaction(std::string_view statement) {
  // The state is reset before the statement runs, so it is right even if that throws. Organisation
  // locks end with the transaction, so their record goes too.
  const bool was_open = in_transaction_;
  in_transaction_ = false;
  reading_only_ = false;
  locked_orgs_.clear();
  flags_.erase("org_locked");
  if (!write_lease_ && !lease_) return;
  // The connections go back however this ends, the turn to write last.
  struct GiveBack {
    Session& session;
    ~GiveBack() {
      session.lease_.reset();
      session.write_lease_.reset();
    }
  } give_back{*this};
  // A lease can be held without a transaction when the statement meant to open one failed; it is
  // then only given back.
  if (!was_open) return;
  try {
    connection().exec(statement);
  } catch (...) {
    // A transaction that failed to commit must not linger on a connection used again.
    rollback_or_discard();
    throw;
  }
}

// Queued rows become transient and can be added again. Loaded rows get owner 0, which no session
// has, so add refuses them.
void Session::forget_rows() {
  for (const RowPtr& row : pending_) {
    row->state_ = Row::State::transient;
    row->owner_ = 0;
  }
  for (const RowPtr& row : loaded_) row->owner_ = 0;
  pending_.clear();
  loaded_.clear();
  identity_.clear();
}

RowPtr Session::add(RowPtr row) {
  if (row->state_ == Row::State::transient) {
    row->state_ = Row::State::pending;
    row->owner_ = serial_;
    pending_.push_back(row);
  } else if (row->owner_ != serial_) {
    throw std::logic_error("row of " + row->table().name() + " belongs to another session");
  }
  return row;
}

// A row already in the identity map costs no statement and comes back with its unflushed changes.
RowPtr Session::get(const Table& table, std::string_view id) {
  auto known = identity_.find(&table);
  if (known != identity_.end()) {
    auto it = known->second.find(id);
    if (it != known->second.end()) return it->second;
  }
  std::vector<RowPtr> rows =
      load(table, select_sql(table) + " WHERE " + quote_ident(table.primary_key().name) + " = ?",
           {Value(id)});
  return rows.empty() ? nullptr : rows.front();
}

Query Session::query(const Table& table) {
  return Query(*this, table);
}

std::vector<RowPtr> Session::load(const Table& table, std::string_view sql, const Params& params) {
  ensure_transaction_for_read();
  auto& known = identity_[&table];
  const std::size_t key = table.primary_key_index();
  std::vector<RowPtr> rows;
  const RowSink collect = [&](std::vector<Value>& values) {
    // Values are matched to columns by position, so a wrong count would decode them with the wrong
    // types.
    if (values.size() != table.columns().size()) {
      throw DbError("query of " + table.name() + " does not select its declared columns");
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      table.columns()[i].decode(table.name(), values[i]);
    }
    const Value& id = values[key];
    auto [known_row, is_new] =
        known.try_emplace(id.kind() == ValueKind::text ? id.as_text() : no_id);
    // For a known id the values just read are dropped. A join that yields id a1 twice returns the
    // same RowPtr twice.
    if (is_new) {
      known_row->second = Row::stored(table, std::move(values));
      known_row->second->owner_ = serial_;
      loaded_.push_back(known_row->second);
    }
    rows.push_back(known_row->second);
  };
  connection().run(sql, params, &collect, nullptr);
  return rows;
}

void Session::write_new(const std::vector<Row*>& rows) {
  // On a server, one statement per table (and batch) rather than per row: a sale's rows
  // arrive in a few round trips.
  std::vector<const Table*> tables;
  std::unordered_map<const Table*, std::vector<const Row*>> by_table;
  for (const Row* row : rows) {
    auto& group = by_table[&row->table()];
    if (group.empty()) tables.push_back(&row->table());
    group.push_back(row);
  }
  // tables keeps the order of first appearance, which the hash map would lose: rows of A, B, A are
  // written as both A rows, then B.
  for (const Table* table : tables) {
    const std::vector<const Row*>& group = by_table[table];
    // 20 columns allow 30000 / 20 = 1500 rows per statement, so 3200 rows go out as 1500, 1500 and
    // 200, and the SQL is built twice. The minimum of 1 keeps the loop advancing.
    const std::size_t batch =
        dialect().batches_inserts()
            ? std::max<std::size_t>(1, MAX_BOUND_VALUES / table->columns().size())
            : 1;
    std::string sql;
    std::size_t sql_rows = 0;
    for (std::size_t start = 0; start < group.size(); start += batch) {
      const std::size_t count = std::min(batch, group.size() - start);
      if (count != sql_rows) {
        sql = insert_sql(*table, count);
        sql_rows = count;
      }
      Params params;
      params.reserve(count * table->columns().size());
      for (std::size_t i = start; i < start + count; ++i) {
        const auto& values = group[i]->values();
        params.insert(params.end(), values.begin(), values.end());
      }
      connection().run(sql, params, nullptr, nullptr);
    }
  }
}

void Session::write_changes(Row& row) {
  const Table& table = row.table();
  const std::vector<std::size_t> positions = row.changed_columns();
  Params params;
  params.reserve(positions.size() + 1);
  for (std::size_t i : positions) params.push_back(row.values()[i]);
  // The original key, not the current one, so a row whose primary key was changed is still found.
  params.push_back(row.original(table.primary_key().name));
  if (connection().run(update_sql(table, positions), params, nullptr, nullptr) != 1) {
    throw DbError("row " + row.id() + " of " + table.name() + " is no longer in the database");
  }
}

void Session::flush() {
  std::vector<Row*> fresh;
  std::vector<Row*> changed;
  for (const RowPtr& row : pending_) fresh.push_back(row.get());
  for (const RowPtr& row : loaded_) {
    if (row->saved_.empty()) continue;
    if (row->changed()) {
      changed.push_back(row.get());
    } else {
      // The assignments cancelled out; clearing saved_ lets the next flush skip the row at once.
      row->saved_.clear();
    }
  }
  // With nothing to write, no write transaction is started, so committing after mere reads does
  // not wait for other writers.
  if (fresh.empty() && changed.empty()) return;
  try {
    begin_write();
    std::vector<Row*> synced;
    for (Row* row : fresh) {
      if (row->table().synced()) synced.push_back(row);
    }
    for (Row* row : changed) {
      if (row->table().synced()) synced.push_back(row);
    }
    // Stamps must be in the rows before the statements take their values, and changed rows follow
    // new ones.
    if (!synced.empty()) stamp(*this, synced);
    write_new(fresh);
    for (Row* row : changed) write_changes(*row);
  } catch (...) {
    rollback();
    throw;
  }
  // Reached only when every statement succeeded. New rows now count as loaded, so later changes to
  // them become updates.
  for (RowPtr& row : pending_) {
    row->mark_written();
    identity_[&row->table()].emplace(row->id(), row);
    loaded_.push_back(std::move(row));
  }
  pending_.clear();
  for (Row* row : changed) row->mark_written();
}

void Session::commit() {
  // Stays outside the try because a failed flush has already rolled back and forgotten the rows.
  flush();
  try {
    // After success the identity map stays, so a later get returns the row in memory without
    // asking the database.
    end_transaction("COMMIT");
  } catch (...) {
    forget_rows();
    throw;
  }
}

// Lets no database error out, since flush calls it while passing on another one.
void Session::rollback() {
  forget_rows();
  try {
    end_transaction("ROLLBACK");
  } catch (...) {
    // The connection has been discarded; nothing of the transaction survives.
  }
}

ResultSet Session::select(std::string_view sql, const Params& params) {
  ensure_transaction_for_read();
  return connection().query(sql, params);
}

Value Session::scalar(std::string_view sql, const Params& params) {
  return select(sql, params).scalar();
}

// Starts a write transaction whatever the statement is, so plain reads belong in select.
ResultSet Session::execute(std::string_view sql, const Params& params) {
  begin_write();
  return connection().query(sql, params);
}

void Session::execute_schema(std::string_view sql) {
  begin_write();
  connection().exec(sql);
}

bool Session::flag(std::string_view name) const {
  auto it = flags_.find(name);
  return it != flags_.end() && it->second;
}

void Session::set_flag(std::string_view name, bool on) {
  if (on) {
    flags_.insert_or_assign(std::string(name), true);
  } else if (auto it = flags_.find(name); it != flags_.end()) {
    flags_.erase(it);
  }
}

void lock_org(Session& session, std::string_view org_id) {
  const std::string_view sql = session.dialect().advisory_lock_sql();
  if (sql.empty() || session.locked_orgs_.contains(org_id)) return;
  // The lock is recorded only after the statement succeeds, so a failed attempt is not taken for a
  // held lock.
  session.execute(sql, {Value(org_id)});
  session.locked_orgs_.emplace(org_id);
  session.set_flag("org_locked");
}

std::int64_t next_seq(Session& session, std::int64_t n) {
  if (n < 1) throw std::invalid_argument("next_seq needs n >= 1");
  // With the counter at 40, n = 3 returns 43, and the caller uses 41, 42 and 43.
  const Value last = session.execute(session.dialect().next_seq_sql(), {Value(n)}).scalar();
  if (last.kind() != ValueKind::integer) throw DbError("the change sequence counter is missing");
  return last.as_int();
}

Session SessionLocal() {
  return Session(database());
}

// The Session is built directly in the caller's variable, so nothing is moved on the way.
Session get_db() {
  return SessionLocal();
}

}  // namespace market::db
