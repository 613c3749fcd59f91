// Text from outside (path, query, headers, body) is read as UTF-8 at the edge: anything else is
// refused before any route or guard runs, and never reaches a database or a log line raw.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "market/log.hpp"
#include "tests/api/master/data_fixture.hpp"

namespace market::app {
namespace {

using nlohmann::json;

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TextFromOutside : public test::ShopTest {};

TEST_P(TextFromOutside, TextThatIsNotUtf8IsRefusedBeforeAnyRouteRuns) {
  setup_logging(server->data_dir().path(), /*to_stderr=*/true);
  const std::string path_text = "İstek adresi geçerli UTF-8 metin değil";
  const std::string query_text = "Sorgu parametresi geçerli UTF-8 metin değil";
  const struct {
    std::string path;
    httplib::Headers headers;
    std::string detail;
  } cases[] = {
      {"/api/m/products?q=%ff", {}, query_text},
      {"/api/m/products?q=%c0%af", {}, query_text},
      {"/api/m/products?%ff=1", {}, query_text},
      {"/api/m/products/%ff", {}, path_text},
      {"/api/m/products/%ed%a0%80", {}, path_text},
      {"/api/m/products",
       {{"X-Branch", "\xff"}},
       "İstek başlığı geçerli UTF-8 metin değil: X-Branch"},
      {"/api/auth/me",
       {{"Authorization", "Bearer \xff"}},
       "İstek başlığı geçerli UTF-8 metin değil: Authorization"},
  };
  for (const auto& c : cases) {
    // A case that brings its own Authorization header goes without the owner's.
    const std::string token = c.headers.count("Authorization") ? "" : owner_token;
    const auto reply = api->get(c.path, token, c.headers);
    EXPECT_EQ(reply.status, 400) << c.path << " " << reply.body;
    EXPECT_EQ(reply.body, json({{"detail", c.detail}})) << c.path;
  }
  const auto body = api->post_text("/api/m/products", "{\"name\": \"\xff\"}", owner_token);
  EXPECT_EQ(body.status, 422) << body.body;
  EXPECT_EQ(body.body["detail"][0]["msg"], "İstek gövdesi geçerli JSON değil");

  EXPECT_EQ(api->get("/api/m/products?q=%c5%9feker", owner_token).status, 200);
  const std::string log = file_text(server->data_dir().path() / "logs" / "market.log");
  EXPECT_EQ(log.find('\xff'), std::string::npos) << log;
}

MARKET_BOTH_DATABASES(TextFromOutside);

}  // namespace
}  // namespace market::app
