#pragma once

#include <sqlite3.h>

#include <initializer_list>
#include <string>
#include <vector>

// Hand-prepared SQLite statements, the yardstick the operation benchmarks measure against.
namespace market::bench {

// Throws std::runtime_error with the connection's message unless `rc` is a success code.
void ok(int rc, sqlite3* db);

// A connection to the SQLite database of `url` (sqlite:///path) set as the program sets its
// own: WAL journal, full sync, 30 s busy time-out. The caller closes it.
sqlite3* open_as_the_program(const std::string& url);

// One prepared statement on `db` (which must outlive it), reset before every use.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds `texts` to the parameters in order, as text.
  Statement& bind(std::initializer_list<std::string> texts);
  // Runs to the end, collecting the first column of every row.
  std::vector<std::string> run();

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace market::bench
