#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "market/db/postgres/connection.hpp"
#include "market/db/session.hpp"
#include "tests/support/databases.hpp"

namespace market::db {
namespace {

class ConnectionTest : public test::DatabaseTest {};

TEST_P(ConnectionTest, FifteenSessionsCanWorkAtOnce) {
  std::vector<Session> sessions;
  for (std::size_t i = 0; i < Database::POOL_SIZE + Database::MAX_OVERFLOW; ++i) {
    // The vector keeps every session open, and each runs a query, so all of them need a connection
    // together.
    sessions.emplace_back(local());
    EXPECT_EQ(sessions.back().scalar("SELECT count(*) FROM \"kv\"").as_int(), 0);
  }
}

TEST_P(ConnectionTest, AReadFollowedByAWriteSurvivesAnotherWriterInBetween) {
  Session reader(local());
  EXPECT_EQ(reader.scalar("SELECT \"value\" FROM \"kv\" WHERE \"key\" = 'x'").kind(),
            ValueKind::null);
  {
    Session other(local());
    other.execute("INSERT INTO \"kv\" (\"key\", \"value\") VALUES ('x', '1')");
    other.commit();
  }
  // In SQLite, a transaction that has read cannot turn into a writing one once another connection
  // has committed; it fails as busy. The session must therefore not carry its old read transaction
  // into the write.
  reader.execute("INSERT INTO \"kv\" (\"key\", \"value\") VALUES ('y', '2')");
  reader.commit();
  Session check(local());
  EXPECT_EQ(check.scalar("SELECT count(*) FROM \"kv\"").as_int(), 2);
}

MARKET_BOTH_DATABASES(ConnectionTest);

class PostgresConnectionTest : public test::DatabaseTest {
 protected:
  std::int64_t backend_pid(Session& s) { return s.scalar("SELECT pg_backend_pid()").as_int(); }
};

TEST_P(PostgresConnectionTest, ADriverNameInTheUrlIsIgnored) {
  std::string url = scratch().url();
  url.replace(0, url.find("://"), "postgresql+psycopg2");
  Database db(url, true);
  Session s(db);
  EXPECT_EQ(s.scalar("SELECT 1").as_int(), 1);
}

TEST_P(PostgresConnectionTest, ADeadPooledConnectionIsReplacedBeforeItIsHandedOut) {
  std::int64_t pid = 0;
  {
    Session s(local());
    pid = backend_pid(s);
    s.commit();
  }
  {
    Session admin(cloud());
    // Runs through cloud(), so the statement does not end its own connection. The terminated one
    // is back in local()'s pool by now.
    admin.scalar("SELECT pg_terminate_backend(?)", {Value(pid)});
    admin.commit();
  }
  Session s(local());
  EXPECT_NE(backend_pid(s), pid);
}

INSTANTIATE_TEST_SUITE_P(Databases, PostgresConnectionTest,
                         testing::Values(test::Backend::postgres), test::backend_name);

class SqliteConnectionTest : public test::DatabaseTest {};

TEST_P(SqliteConnectionTest, EveryConnectionIsDurableAndWaitsForOtherWriters) {
  Session a(local());
  Session b(local());
  a.begin_write();  // two different pooled connections
  for (Session* s : {&a, &b}) {
    EXPECT_EQ(s->scalar("PRAGMA journal_mode").as_text(), "wal");
    EXPECT_EQ(s->scalar("PRAGMA synchronous").as_int(), 2);  // FULL
    EXPECT_EQ(s->scalar("PRAGMA foreign_keys").as_int(), 1);
    EXPECT_EQ(s->scalar("PRAGMA busy_timeout").as_int(), 30000);
  }
}

TEST_P(SqliteConnectionTest, TheDatabaseFilesAreReadableByTheirOwnerOnly) {
  Session s(local());
  // The session stays open during the checks, since SQLite removes the -wal file when the last
  // connection closes.
  s.execute("UPDATE \"seq_counter\" SET \"value\" = 1");
  for (const char* name : {"market.db", "market.db-wal"}) {
    struct stat info {};
    ASSERT_EQ(::stat((scratch().folder() / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, SqliteConnectionTest, testing::Values(test::Backend::sqlite),
                         test::backend_name);

TEST(PostgresPlaceholders, AreNumberedOutsideQuotesOnly) {
  // In 'it''s ?' the doubled quote closes and reopens the literal, so its question mark stays and
  // the last one becomes $1.
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT ?", "SELECT $1"},
      {"UPDATE \"t\" SET \"a\"=?,\"b\"=? WHERE \"id\"=?",
       "UPDATE \"t\" SET \"a\"=$1,\"b\"=$2 WHERE \"id\"=$3"},
      {"SELECT '?' || ? FROM \"we?rd\"", "SELECT '?' || $1 FROM \"we?rd\""},
      {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
  };
  for (const auto& [sql, numbered] : cases) EXPECT_EQ(numbered_placeholders(sql), numbered);
}

}  // namespace
}  // namespace market::db
