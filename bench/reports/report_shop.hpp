#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "market/db/database.hpp"
#include "market/services/common/context.hpp"

// A year of a busy shop for the report benchmarks, written with bulk inserts of the declared
// columns in one transaction. The SQLite file is kept under the temporary folder between
// runs (a file of another size or version is made anew); the PostgreSQL database stays on
// the test server of MARKET_TEST_DATABASE_URL until the server goes.
namespace market::bench {

struct ShopSize {
  int documents;  // over 2026, ten lines each
  int products;
  int parties;
  int lot_moves;  // opening stock in lots with expiry dates
  std::string name() const;
};

// 1,000,000 sale lines on SQLite; 100,000 on PostgreSQL.
inline const ShopSize LARGE_SHOP{100'000, 10'000, 2'000, 50'000};
inline const ShopSize SMALL_SHOP{10'000, 2'000, 500, 5'000};

inline constexpr const char* SHOP_ORG = "8a1f0c52-4d7e-4f33-9a55-8f1e2c3d4b5a";
inline constexpr const char* SHOP_BRANCH = "9b2e1d63-0a9e-4d8c-b7a6-5e4f3a2b1c0d";
inline constexpr const char* SHOP_WAREHOUSE = "ac3f2e74-4f5e-4d6c-8b7a-9e8f7a6b5c4d";
// The benchmarks' today: 31 December 2026, 12:00 in Istanbul, the shop's last day.
inline constexpr std::int64_t SHOP_TODAY_MS = 1798707600000;

// Writes every row of the shop of `size` in `session`'s open write transaction.
void write_shop_rows(db::Session& session, const ShopSize& size);

using ShopWriter = std::function<void(db::Session&)>;
// The SQLite file `name`.db under the temporary folder, made anew by `write` (in one
// transaction on a freshly initialised database) unless a complete one of `version` is there.
// Not safe against a second process making the same file at once.
std::string cached_sqlite_file(const std::string& name, const std::string& version,
                               const ShopWriter& write);

// The path of the SQLite shop of `size`, generated on first use.
std::string sqlite_shop_file(const ShopSize& size);
// The SQLite shop of `size` (one Database per size for the process).
db::Database& sqlite_shop(const ShopSize& size);
// The PostgreSQL shop of `size`, or nullptr when MARKET_TEST_DATABASE_URL is not set.
db::Database* postgres_shop(const ShopSize& size);

// The owner's context on the shop's branch, every permission granted.
services::Ctx owner_ctx(db::Session& session);

}  // namespace market::bench
