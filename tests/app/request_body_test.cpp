// Request bodies sized or nested to exhaust the server are refused before the server reads or
// builds them, and the server goes on serving.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "market/core/crash.hpp"
#include "market/core/json_object.hpp"
#include "tests/api/data_fixture.hpp"

namespace market::app {
namespace {

using nlohmann::json;

// {"line": [[...]]} nested `depth` levels in all, the outer object counting as one.
std::string nested_body(std::size_t depth) {
  return "{\"line\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

class BodyDepth : public test::ShopTest {};

TEST_P(BodyDepth, ABodyNestedTooDeepIsRefusedUnbuiltAndTheServerLivesOn) {
  const std::string deep =
      "{\"lines\":" + std::string(120'000, '[') + std::string(120'000, ']') + "}";
  const struct {
    std::string path;
    bool signed_in;
  } routes[] = {
      {"/api/campaigns/preview", true},
      {"/api/m/campaigns", true},
      {"/api/branch", true},
      {"/api/local/ui-error", false},
  };
  for (const auto& route : routes) {
    const auto reply = api->post_text(route.path, deep, route.signed_in ? owner_token : "");
    EXPECT_EQ(reply.status, 422) << route.path;
    EXPECT_EQ(reply.body["detail"][0]["msg"], "İstek gövdesi en çok 64 düzey iç içe olabilir")
        << route.path;
    ASSERT_EQ(api->get("/api/health").status, 200) << "after " << route.path;
  }
}

TEST_P(BodyDepth, ABodyAsDeepAsTheLimitIsServedAndOneLevelMoreIsNot) {
  const auto deepest = api->post_text("/api/local/ui-error", nested_body(core::MAX_JSON_DEPTH));
  EXPECT_EQ(deepest.status, 200) << deepest.body;
  const auto reports = core::CrashReports(server->data_dir().path()).pending();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report["detail"]["satir"],
            json::parse(nested_body(core::MAX_JSON_DEPTH))["line"]);

  const auto deeper = api->post_text("/api/local/ui-error", nested_body(core::MAX_JSON_DEPTH + 1));
  EXPECT_EQ(deeper.status, 422) << deeper.body;
}

INSTANTIATE_TEST_SUITE_P(SQLite, BodyDepth, testing::Values(test::Backend::sqlite),
                         test::backend_name);

}  // namespace
}  // namespace market::app
