#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "market/db/session.hpp"
#include "tests/api/trade/till_fixture.hpp"

// Every route of the registry, called by the signed-in owner of a set-up shop with bodies of
// the wrong shape, values of the wrong type, numbers beyond 64 bits, odd texts and odd path
// and query values: each is answered below 500, and a refused write stores nothing.
namespace market::api {
namespace {

using nlohmann::json;

// Names the request readers look for, in bodies, in their lines and in queries.
const std::vector<std::string> FIELDS = {"id",
                                         "name",
                                         "lines",
                                         "payments",
                                         "items",
                                         "product_id",
                                         "product_ids",
                                         "party_id",
                                         "account_id",
                                         "warehouse_id",
                                         "from_id",
                                         "to_id",
                                         "doc_id",
                                         "order_id",
                                         "qty",
                                         "price",
                                         "amount",
                                         "fee",
                                         "discount",
                                         "discount_pct",
                                         "total",
                                         "date",
                                         "due_date",
                                         "date_from",
                                         "date_to",
                                         "kind",
                                         "method",
                                         "direction",
                                         "status",
                                         "role",
                                         "pin",
                                         "password",
                                         "old",
                                         "email",
                                         "user_id",
                                         "settings",
                                         "rate",
                                         "rates",
                                         "code",
                                         "currency",
                                         "fx_rate",
                                         "lot",
                                         "skt",
                                         "note",
                                         "description",
                                         "installments",
                                         "installment_id",
                                         "counted",
                                         "counted_cash",
                                         "action",
                                         "mode",
                                         "scope",
                                         "value",
                                         "round_to",
                                         "base",
                                         "limit",
                                         "days",
                                         "q",
                                         "type",
                                         "serials",
                                         "codes",
                                         "buyer_tc",
                                         "perms",
                                         "extra_perms",
                                         "category_id",
                                         "sale_price",
                                         "buy_price",
                                         "kdv_rate",
                                         "barcode",
                                         "port",
                                         "ref_line_id",
                                         "min_total"};

// Values a careless or hostile caller sends.
std::vector<json> hostile_values(const std::vector<std::string>& real_ids) {
  std::vector<json> values = {nullptr,
                              true,
                              -1,
                              0,
                              1.5,
                              1e308,
                              -1e308,
                              9223372036854775807LL,
                              18446744073709551615ULL,
                              json::parse("-9223372036854775808"),
                              "",
                              "x",
                              "1,5",
                              "-0,001",
                              "NaN",
                              "99999999999999999999999",
                              "2026-13-45",
                              "9999-12-31T99:99:99",
                              "'; DROP TABLE products; --",
                              "../../etc/passwd",
                              std::string(70000, 'a'),
                              json::array(),
                              json::object(),
                              json::array({1, "x", nullptr}),
                              json::array({json::object()}),
                              json::object({{"a", 1}})};
  for (const std::string& id : real_ids) values.emplace_back(id);
  return values;
}

// Segments for `{name}` placeholders.
std::vector<std::string> path_values(const std::vector<std::string>& real_ids) {
  std::vector<std::string> values = {"x",        "0",      "-1",     "%2e%2e",
                                     "%00",      "%ff%fe", "%C5%9F", std::string(300, 'z'),
                                     "products", "users"};
  values.insert(values.end(), real_ids.begin(), real_ids.end());
  return values;
}

class BadInput : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    const db::RowPtr bread = product("Ekmek", 1000, {{"barcode", "8690000000017"}});
    receive(*bread, 5000, "L1", "2027-01-01");
    const db::RowPtr farmer = party("Ali Çiftçi", {{"credit_limit", 1000000}});
    const test::ApiReply sale = sell({{"lines", {{{"product_id", bread->id()}, {"qty", 1}}}}});
    ASSERT_EQ(sale.status, 200) << sale.body;
    real_ids = {bread->id(), farmer->id(), warehouse, account("kasa"), sale.body["id"]};
  }

  // The last clock value a write stamped: any stored change of a synchronised row moves it.
  std::string last_stamp() {
    db::Session session = db::SessionLocal();
    const db::Value value = session.scalar("SELECT value FROM kv WHERE key = 'hlc_last'");
    return value.is_null() ? "" : value.to_json().dump();
  }

  std::vector<std::string> real_ids;
};

std::string fill_path(const std::string& pattern, std::mt19937& random,
                      const std::vector<std::string>& segments) {
  std::string out;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    if (open == std::string::npos) {
      out += pattern.substr(at);
      break;
    }
    const std::size_t close = pattern.find('}', open);
    out += pattern.substr(at, open - at);
    out += segments[random() % segments.size()];
    at = close + 1;
  }
  return out;
}

template <typename T>
const T& pick(const std::vector<T>& from, std::mt19937& random) {
  return from[random() % from.size()];
}

// A body of one to four hostile fields, each at the top, in a line, a payment or the settings.
json random_body(std::mt19937& random, const std::vector<json>& values) {
  json body = json::object();
  const int fields = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < fields; ++i) {
    const std::string& field = pick(FIELDS, random);
    const json& value = pick(values, random);
    switch (random() % 4) {
      case 0:
        body[field] = value;
        break;
      case 1:
        body["lines"] = json::array({json::object({{field, value}})});
        break;
      case 2:
        body["payments"] = json::array({json::object({{field, value}})});
        break;
      default:
        body["settings"] = json::object({{field, value}});
        break;
    }
  }
  return body;
}

// Bodies that are not the object every writing route expects.
std::vector<std::string> malformed_bodies() {
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "{\"a\":";
  deep += "1";
  for (int i = 0; i < 1000; ++i) deep += "}";
  return {"[]",
          "\"x\"",
          "12",
          "null",
          "{",
          "{\"name\": \"\xff\xfe\"}",
          "{\"lines\": [\"\xc3\"]}",
          deep,
          "{\"qty\": 1e99999}",
          "{\"a\":1,\"a\":2}"};
}

std::string query_of(std::mt19937& random, const std::vector<json>& values) {
  std::string out = "?";
  const int fields = 1 + static_cast<int>(random() % 3);
  for (int i = 0; i < fields; ++i) {
    const json& value = pick(values, random);
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    if (text.size() > 2000) text.resize(2000);
    out += pick(FIELDS, random) + "=" + httplib::detail::encode_query_param(text) + "&";
  }
  return out;
}

bool writes(const http::Route& route) {
  return route.method != "GET";
}

// Writing routes that undo what later routes would call run last, sign-in routes after them.
int walk_rank(const http::Route& route) {
  if (route.pattern.rfind("/api/auth", 0) == 0) return 2;
  return route.method == "DELETE" ? 1 : 0;
}

TEST_P(BadInput, NoRouteAnswersAServerFailureAndARefusedWriteStoresNothing) {
  constexpr int CALLS_PER_ROUTE = 150;
  const std::vector<json> values = hostile_values(real_ids);
  const std::vector<std::string> segments = path_values(real_ids);
  std::vector<http::Route> routes = server->routes();
  std::stable_sort(routes.begin(), routes.end(), [](const http::Route& a, const http::Route& b) {
    return walk_rank(a) < walk_rank(b);
  });
  std::mt19937 random(20270103);
  std::unique_ptr<httplib::Client> client = server->client();
  const httplib::Headers auth = {{"Authorization", "Bearer " + owner}};
  int calls = 0;
  std::map<std::string, std::string> faults;  // the first fault seen of each route
  for (const http::Route& route : routes) {
    std::vector<std::string> bodies = malformed_bodies();
    while (bodies.size() < CALLS_PER_ROUTE) bodies.push_back(random_body(random, values).dump());
    for (const std::string& body : bodies) {
      const std::string path = fill_path(route.pattern, random, segments);
      const std::string before = writes(route) ? last_stamp() : "";
      httplib::Result reply =
          route.method == "GET"      ? client->Get(path + query_of(random, values), auth)
          : route.method == "DELETE" ? client->Delete(path, auth)
                                     : client->Post(path, auth, body, "application/json");
      ++calls;
      const std::string call = route.method + " " + path + " " + body.substr(0, 300);
      if (!reply) {
        faults[route.pattern] = call + " got no answer";
      } else if (reply->status >= 500) {
        faults[route.pattern] = call + " → " + reply->body;
      } else if (writes(route) && reply->status >= 400 && last_stamp() != before) {
        faults[route.pattern] =
            call + " refused with " + std::to_string(reply->status) + " but stored a change";
      }
    }
  }
  for (const auto& [pattern, call] : faults) ADD_FAILURE() << call;
  RecordProperty("calls", calls);
}

MARKET_BOTH_DATABASES(BadInput);

}  // namespace
}  // namespace market::api
