/*
 * Thin wrappers over the SQLite C API that turn error codes into exceptions. A Statement is
 * prepared once and then used as bind(...).run() as often as needed, since bind() resets it first.
 */
#include "bench/support/sqlite_statement.hpp"

#include <stdexcept>

namespace market::bench {

void ok(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

sqlite3* open_as_the_program(const std::string& url) {
  sqlite3* db = nullptr;
  ok(sqlite3_open(url.substr(url.find("://") + 4).c_str(), &db), db);
  for (const char* pragma :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA busy_timeout=30000"}) {
    ok(sqlite3_exec(db, pragma, nullptr, nullptr, nullptr), db);
  }
  return db;
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  ok(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr), db);
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::bind(std::initializer_list<std::string> texts) {
  sqlite3_reset(stmt_);
  int at = 1;
  for (const std::string& text : texts) {
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy each text, because the caller's
    // list is usually gone before run() steps the statement.
    sqlite3_bind_text(stmt_, at++, text.c_str(), -1, SQLITE_TRANSIENT);
  }
  return *this;
}

std::vector<std::string> Statement::run() {
  std::vector<std::string> out;
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt_, 0);
    // A NULL column yields a null pointer and is collected as an empty string.
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  // The loop also ends on an error; only SQLITE_DONE gets past this check.
  ok(rc, db_);
  return out;
}

}  // namespace market::bench
