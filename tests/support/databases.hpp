#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "market/db/database.hpp"

// Scratch databases for storage tests: the same case runs on SQLite and on PostgreSQL.
namespace market::test {

enum class Backend { sqlite, postgres };

// "SQLite" / "PostgreSQL", for parameterised test names.
std::string backend_name(const testing::TestParamInfo<Backend>& info);

// The URL of the PostgreSQL server that scripts/test started (MARKET_TEST_DATABASE_URL), or
// empty when it is not set.
std::string postgres_server_url();

// A fresh, empty database that lives as long as the object: an SQLite file in a temporary
// folder of its own, or a new database on the test server. PostgreSQL databases are made
// with a Turkish ICU collation, as a cloud server may have, so that code relying on the
// default collation for byte order shows up. Dropped (or deleted) on destruction, after
// every Database opened through it has closed.
class ScratchDatabase {
 public:
  explicit ScratchDatabase(Backend backend);
  ~ScratchDatabase();
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;

  Backend backend() const { return backend_; }
  const std::string& url() const { return url_; }
  // The folder of an SQLite scratch database.
  const std::filesystem::path& folder() const { return folder_; }

  // A Database on this URL in local or cloud mode; one per mode, opened on first use.
  db::Database& open(bool cloud);
  // Closes both Database objects, e.g. before the process-wide database takes over.
  void close();

 private:
  Backend backend_;
  std::string url_;
  std::string pg_name_;
  std::filesystem::path folder_;
  std::unique_ptr<db::Database> local_;
  std::unique_ptr<db::Database> cloud_;
};

// A parameterised fixture with a scratch database of the parameter's backend, migrated
// with every declared table unless `migrated` is false. A PostgreSQL case fails loudly when
// no test server is configured. The wall clock is given back to the system at the end.
class DatabaseTest : public testing::TestWithParam<Backend> {
 protected:
  explicit DatabaseTest(bool migrated = true) : migrated_(migrated) {}
  void SetUp() override;
  void TearDown() override;

  bool postgres() const { return GetParam() == Backend::postgres; }
  db::Database& local() { return scratch_->open(false); }
  db::Database& cloud() { return scratch_->open(true); }
  ScratchDatabase& scratch() { return *scratch_; }

  // Makes this scratch database the process-wide one (`database()`, `SessionLocal`, ...)
  // until the test ends.
  void use_as_process_database(bool cloud = false);

  // Waits until `count` transactions of this database wait for an advisory lock and tells
  // whether they did within 30 s. On PostgreSQL this is observed in pg_locks; SQLite cannot
  // show it, so there it only gives the waiters a moment to reach the write lock.
  bool wait_for_lock_waiters(int count);

 private:
  bool migrated_;
  std::unique_ptr<ScratchDatabase> scratch_;
};

// Instantiates a DatabaseTest-derived suite for both backends.
#define MARKET_BOTH_DATABASES(Suite)                                                   \
  INSTANTIATE_TEST_SUITE_P(                                                            \
      Databases, Suite,                                                                \
      testing::Values(market::test::Backend::sqlite, market::test::Backend::postgres), \
      market::test::backend_name)

}  // namespace market::test
