// The shop computer's server process killed at random moments while four tills sell: every
// sale it acknowledged is stored whole, a sale retried with its key after the kill is stored
// once, and the stock still adds up.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/reliability/selling_shop.hpp"
#include "tests/reliability/shop_process.hpp"

namespace market::test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr int ROUNDS = 10;
constexpr int TILLS = 4;
constexpr unsigned SEED = 20270103;
const json SETUP = {{"name", "Bakkal"}, {"owner_name", "Ayşe"}, {"pin", "1234"}};

// The server's database file, read directly, as another program on the same computer would.
class SqliteFile final : public StoredRows {
 public:
  explicit SqliteFile(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open " + file.string());
    }
    sqlite3_busy_timeout(db_, 30000);
  }
  ~SqliteFile() override { sqlite3_close(db_); }
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  std::vector<std::vector<std::string>> rows(
      const std::string& sql, const std::vector<std::string>& params = {}) const override {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      sqlite3_bind_text(statement, static_cast<int>(i + 1), params[i].c_str(), -1,
                        SQLITE_TRANSIENT);
    }
    std::vector<std::vector<std::string>> out;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string>& row = out.emplace_back();
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(statement);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::string integrity(const std::filesystem::path& file) {
  return SqliteFile(file).rows("PRAGMA integrity_check").at(0).at(0);
}

TEST(KilledServer, EveryAcknowledgedSaleSurvivesWholeAndARetriedOneIsStoredOnce) {
  ShopProcess process;
  process.start();
  const json setup = post_ok(*process.client(), "/api/local/setup", SETUP, "");
  const json sign_in = {{"user_id", setup["owner_id"]}, {"pin", "1234"}};
  const auto owner_token = [&] {
    return post_ok(*process.client(), "/api/auth/login", sign_in, "")["token"].get<std::string>();
  };
  SellingShop shop;
  shop.stock_up(*process.client(), owner_token());

  std::mt19937 random(SEED);
  std::vector<Sale> sales;  // every sale acknowledged, at once or when sent again
  std::size_t retried = 0;
  std::size_t kills = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    const std::string token = owner_token();
    std::mutex lock;
    std::vector<Sale> round_sales;
    std::atomic<int> acknowledged = 0;
    std::vector<std::thread> tills;
    for (int till = 0; till < TILLS; ++till) {
      tills.emplace_back([&, till] {
        const auto client = process.client();
        for (int n = 0;; ++n) {
          Sale sale{
              "r" + std::to_string(round) + "-t" + std::to_string(till) + "-" + std::to_string(n),
              shop.basket(1 + (till + n) % 3), nullptr};
          const auto reply = send_sale(*client, token, sale);
          if (reply) {
            EXPECT_EQ(reply->status, 200) << sale.key << ": " << reply->body;
            if (reply->status == 200) sale.receipt = json::parse(reply->body);
          }
          std::lock_guard guard(lock);
          round_sales.push_back(std::move(sale));
          if (!reply || reply->status != 200) return;
          ++acknowledged;
        }
      });
    }
    // Killed once every till is selling, at a moment nobody chose.
    const auto selling_by = Clock::now() + seconds(120);
    while (acknowledged < TILLS && Clock::now() < selling_by) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution(0, 1500)(random)));
    process.kill();
    ++kills;
    for (std::thread& till : tills) till.join();

    EXPECT_EQ(integrity(process.database_file()), "ok") << "after kill " << kills;
    process.start();
    // The tills whose reply was lost send the same sale again with the same key.
    const std::string again = owner_token();
    const auto client = process.client();
    for (Sale& sale : round_sales) {
      if (!sale.receipt.is_null()) {
        sales.push_back(std::move(sale));
        continue;
      }
      ++retried;
      const auto reply = send_sale(*client, again, sale);
      ASSERT_TRUE(reply) << sale.key << " was not answered when sent again";
      ASSERT_EQ(reply->status, 200) << sale.key << ": " << reply->body;
      sale.receipt = json::parse(reply->body);
      sales.push_back(std::move(sale));
    }
  }
  process.kill();

  EXPECT_EQ(integrity(process.database_file()), "ok");
  SqliteFile stored(process.database_file());
  expect_sold_exactly(stored, shop, sales);
  std::cout << "[ reliability ] rounds " << ROUNDS << ", kills survived " << kills
            << ", sales checked " << sales.size() << ", sent again after a kill " << retried
            << ", taken from two lots "
            << stored.number("SELECT COUNT(*) FROM doc_lines WHERE lot LIKE '%,%'") << std::endl;
}

}  // namespace
}  // namespace market::test
