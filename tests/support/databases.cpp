/*
 * Creates and removes a scratch database for each storage test and connects the test fixture to
 * it. A ScratchDatabase makes the file or server database and hands out one Database per mode;
 * DatabaseTest builds it in SetUp and destroys it in TearDown. Connections have to be closed
 * before the database is removed, and both classes keep to that order.
 */
#include "tests/support/databases.hpp"

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "market/config.hpp"
#include "market/core/security/random.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/migrate.hpp"
#include "market/db/postgres/connection.hpp"
#include "market/db/session.hpp"
#include "market/db/sql.hpp"

namespace market::test {
namespace {

// The server URL with its database name replaced by `name`.
std::string with_database(const std::string& url, const std::string& name) {
  const auto authority = url.find("://");
  const auto path = url.find('/', authority == std::string::npos ? 0 : authority + 3);
  const auto query = url.find('?', path == std::string::npos ? 0 : path);
  const std::string base = url.substr(0, path);
  const std::string rest = query == std::string::npos ? "" : url.substr(query);
  return base + "/" + name + rest;
}

}  // namespace

std::string backend_name(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::sqlite ? "SQLite" : "PostgreSQL";
}

std::string postgres_server_url() {
  const char* url = std::getenv("MARKET_TEST_DATABASE_URL");
  return url ? url : "";
}

ScratchDatabase::ScratchDatabase(Backend backend) : backend_(backend) {
  if (backend == Backend::sqlite) {
    // mkdtemp replaces the X characters in place, so it needs this writable string, which then
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "market-db-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    url_ = "sqlite:///" + (folder_ / "market.db").string();
    return;
  }
  const std::string server = postgres_server_url();
  if (server.empty()) throw std::runtime_error("MARKET_TEST_DATABASE_URL is not set");
  // The random part keeps test processes that share one server from choosing the same name.
  pg_name_ = "market_t_" + core::random_hex(8);
  db::PostgresConnection admin(server);
  // PostgreSQL accepts a locale different from the template's only when copying template0.
  admin.exec("CREATE DATABASE " + db::quote_ident(pg_name_) +
             " TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'tr-TR' LOCALE 'C.UTF-8'");
  url_ = with_database(server, pg_name_);
}

ScratchDatabase::~ScratchDatabase() {
  close();
  try {
    if (backend_ == Backend::sqlite) {
      std::filesystem::remove_all(folder_);
    } else {
      db::PostgresConnection admin(postgres_server_url());
      // FORCE ends sessions still connected to the database, which would otherwise make the drop
      // fail.
      admin.exec("DROP DATABASE IF EXISTS " + db::quote_ident(pg_name_) + " WITH (FORCE)");
    }
  } catch (const std::exception& e) {
    // An exception leaving a destructor would end the whole test program, so the failure is
    // reported on the test instead.
    ADD_FAILURE() << "cannot remove scratch database: " << e.what();
  }
}

db::Database& ScratchDatabase::open(bool cloud) {
  std::unique_ptr<db::Database>& slot = cloud ? cloud_ : local_;
  if (!slot) slot = std::make_unique<db::Database>(url_, cloud);
  return *slot;
}

void ScratchDatabase::close() {
  local_.reset();
  cloud_.reset();
}

void DatabaseTest::SetUp() {
  if (postgres() && postgres_server_url().empty()) {
    // This returns before the scratch database exists. TearDown still runs and copes with the
    // empty pointer.
    GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set: PostgreSQL cases need the server "
                    "that scripts/test starts";
  }
  scratch_ = std::make_unique<ScratchDatabase>(GetParam());
  if (migrated_) db::init_db(local());
}

void DatabaseTest::TearDown() {
  core::set_wall_clock({});
  // The process-wide database may be using the scratch one, so it is closed before that is
  // removed.
  db::close_database();
  scratch_.reset();
}

void DatabaseTest::use_as_process_database(bool cloud) {
  Settings settings;
  settings.mode = cloud ? "cloud" : "local";
  settings.database_url = scratch_->url();
  install_settings(std::move(settings));
  // Closed after the new settings are in place, so that the next use opens the scratch database
  // and not the one opened before.
  db::close_database();
}

bool DatabaseTest::wait_for_lock_waiters(int count) {
  if (!postgres()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
  }
  db::Session probe(local());
  const char* waiting =
      "SELECT count(*) FROM pg_locks WHERE NOT granted AND locktype = 'advisory' AND database = "
      "(SELECT oid FROM pg_database WHERE datname = current_database())";
  // The steady clock is not affected by a wall clock that a test has fixed.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (probe.scalar(waiting).as_int() < count) {
    // Ends the probe's transaction on each round, so that it holds none open while it sleeps.
    probe.rollback();
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace market::test
