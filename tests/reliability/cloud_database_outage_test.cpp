// The cloud's PostgreSQL server stopped and started again under writes and reads: requests
// meanwhile are answered 503 with a clear text within the client's time-out, the server
// recovers by itself, and every write acknowledged before, during or after is stored.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/models/master.hpp"
#include "market/db/session.hpp"
#include "market/services/setup/tenant.hpp"
#include "tests/reliability/selling_shop.hpp"
#include "tests/support/private_postgres.hpp"
#include "tests/support/test_server.hpp"
#include "tests/support/tokens.hpp"

namespace market::test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr int WRITERS = 3;
constexpr int OUTAGES = 2;
constexpr const char* UNREACHABLE = "Veritabanına şu an ulaşılamıyor; biraz sonra yeniden deneyin";

// The process database read through a session of its own.
class SessionRows final : public StoredRows {
 public:
  std::vector<std::vector<std::string>> rows(
      const std::string& sql, const std::vector<std::string>& params = {}) const override {
    db::Session session = db::SessionLocal();
    db::Params values(params.begin(), params.end());
    std::vector<std::vector<std::string>> out;
    for (const std::vector<db::Value>& row : session.select(sql, values).rows) {
      std::vector<std::string>& texts = out.emplace_back();
      for (const db::Value& value : row) {
        texts.push_back(value.kind() == db::ValueKind::integer ? std::to_string(value.as_int())
                        : value.is_null()                      ? ""
                                                               : value.as_text());
      }
    }
    return out;
  }
};

// What the clients saw, shared by their threads.
struct Observed {
  std::mutex lock;
  std::vector<Sale> acknowledged;
  std::atomic<int> unreachable = 0;  // 503 replies with the clear text
  std::atomic<int> reads = 0;
  std::atomic<int> unexpected = 0;  // any other reply, or none within the time-out
  std::string first_unexpected;

  void unexpected_reply(const std::string& what, const httplib::Result& reply) {
    ++unexpected;
    std::lock_guard guard(lock);
    if (first_unexpected.empty()) {
      first_unexpected = what + ": " +
                         (reply ? std::to_string(reply->status) + " " + reply->body
                                : "no reply within the time-out");
    }
  }
  // Whether `reply` is the refusal of a moment without the database.
  bool is_unreachable(const httplib::Result& reply) {
    if (!reply || reply->status != 503) return false;
    const json body = json::parse(reply->body, nullptr, false);
    if (!body.is_object() || body.value("detail", "") != UNREACHABLE) return false;
    ++unreachable;
    return true;
  }
  std::size_t acknowledged_count() {
    std::lock_guard guard(lock);
    return acknowledged.size();
  }
};

std::unique_ptr<httplib::Client> client_of(const TestServer& server) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
  client->set_connection_timeout(5);
  client->set_read_timeout(30);
  client->set_write_timeout(30);
  return client;
}

// Sells until `finished`, each sale sent again with its key until it is acknowledged.
void sell(const TestServer& server, const std::string& token, const SellingShop& shop, int writer,
          const std::atomic<bool>& finished, Observed& observed) {
  const auto client = client_of(server);
  for (int n = 0; !finished; ++n) {
    Sale sale{"w" + std::to_string(writer) + "-" + std::to_string(n),
              shop.basket(1 + (writer + n) % 3), nullptr};
    const auto give_up = Clock::now() + seconds(180);
    while (Clock::now() < give_up) {
      const auto reply = send_sale(*client, token, sale);
      if (reply && reply->status == 200) {
        sale.receipt = json::parse(reply->body);
        std::lock_guard guard(observed.lock);
        observed.acknowledged.push_back(std::move(sale));
        break;
      }
      if (!observed.is_unreachable(reply)) observed.unexpected_reply(sale.key, reply);
      std::this_thread::sleep_for(milliseconds(20));
    }
  }
}

void read(const TestServer& server, const std::string& token, const std::atomic<bool>& finished,
          Observed& observed) {
  const auto client = client_of(server);
  while (!finished) {
    const auto reply = client->Get("/api/m/products", {{"Authorization", "Bearer " + token}});
    if (reply && reply->status == 200) {
      ++observed.reads;
    } else if (!observed.is_unreachable(reply)) {
      observed.unexpected_reply("GET /api/m/products", reply);
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// Waits until `count` sales in all are acknowledged; false when that took more than two
// minutes.
bool acknowledged_reach(Observed& observed, std::size_t count) {
  const auto deadline = Clock::now() + seconds(120);
  while (observed.acknowledged_count() < count) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

TEST(CloudDatabaseOutage, RequestsMeanwhileAre503AndEveryAcknowledgedWriteIsKept) {
  PrivatePostgres postgres;
  TestServer server(Environment{
      {"MARKET_MODE", "cloud"}, {"JWT_SECRET", "cloud-secret"}, {"DATABASE_URL", postgres.url()}});
  std::string token;
  {
    db::Session session = db::SessionLocal();
    services::NewOrg business;
    business.name = business.branch_name = "Tarım Market";
    business.owner_name = "Ayşe";
    business.owner_email = "ayse@example.com";
    const services::CreatedOrg created = services::create_org(session, business);
    token = token_of(*session.get(db::models::users(), created.owner_id));
  }
  SellingShop shop;
  shop.stock_up(*client_of(server), token);

  Observed observed;
  std::atomic<bool> finished = false;
  std::vector<std::thread> clients;
  for (int writer = 0; writer < WRITERS; ++writer) {
    clients.emplace_back([&, writer] { sell(server, token, shop, writer, finished, observed); });
  }
  clients.emplace_back([&] { read(server, token, finished, observed); });

  bool recovered = acknowledged_reach(observed, 10);
  for (int outage = 0; outage < OUTAGES && recovered; ++outage) {
    const int refused_before = observed.unreachable;
    postgres.halt();
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_GT(observed.unreachable, refused_before) << "outage " << outage;
    postgres.resume();
    // Nobody restarts the program: it finds the database again itself.
    recovered = acknowledged_reach(observed, observed.acknowledged_count() + 10);
  }
  finished = true;
  for (std::thread& client : clients) client.join();

  EXPECT_TRUE(recovered) << "no sale was acknowledged after the database came back";
  EXPECT_EQ(observed.unexpected, 0) << observed.first_unexpected;
  expect_sold_exactly(SessionRows(), shop, observed.acknowledged);
  std::cout << "[ reliability ] outages " << OUTAGES << ", sales acknowledged "
            << observed.acknowledged.size() << ", reads " << observed.reads
            << ", answered 503 meanwhile " << observed.unreachable << std::endl;
}

}  // namespace
}  // namespace market::test
