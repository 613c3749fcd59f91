// Request bodies sized or nested to exhaust the server are refused before the server reads or
// builds them, and the server goes on serving.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "market/core/crash.hpp"
#include "market/core/text/json_object.hpp"
#include "tests/api/master/data_fixture.hpp"
#include "tests/support/raw_connection.hpp"
#include "tests/support/test_server.hpp"

namespace market::app {
namespace {

using nlohmann::json;
using std::chrono::seconds;
using test::RawConnection;

constexpr const char* TOO_LARGE = "İstek gövdesi çok büyük: en çok 1024 KB gönderilebilir";
// 1,048,576 bytes, the 1024 KB that TOO_LARGE names, so LIMIT itself must pass and LIMIT + 1 must
// be refused.
constexpr std::size_t LIMIT = 1024 * 1024;

// {"line": [[...]]} nested `depth` levels in all, the outer object counting as one.
std::string nested_body(std::size_t depth) {
  // The outer object takes one level, so 64 levels need 63 brackets. A depth below 2 is no use
  // here: 1 leaves "line" without a value, and 0 wraps the unsigned subtraction round to a huge
  // count.
  return "{\"line\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

class BodyDepth : public test::ShopTest {};

TEST_P(BodyDepth, ABodyNestedTooDeepIsRefusedUnbuiltAndTheServerLivesOn) {
  // 240,010 bytes in all, far below the 1024 KB limit, so it is the nesting and not the size that
  // gets the body refused.
  const std::string deep =
      "{\"lines\":" + std::string(120'000, '[') + std::string(120'000, ']') + "}";
  // The routes that want a session get the owner's token, so the 422 cannot be mistaken for a
  // refusal to sign in; the last one is called without a token.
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
    // Asserted, not expected: once the server is gone every later route would fail too, and
    // stopping here names the route that brought it down.
    ASSERT_EQ(api->get("/api/health").status, 200) << "after " << route.path;
  }
}

TEST_P(BodyDepth, ABodyAsDeepAsTheLimitIsServedAndOneLevelMoreIsNot) {
  // A 200 alone would not show that the value was read whole, so the stored crash report is
  // compared as well: what arrives as "line" is kept there as "satir".
  const auto deepest = api->post_text("/api/local/ui-error", nested_body(core::MAX_JSON_DEPTH));
  EXPECT_EQ(deepest.status, 200) << deepest.body;
  const auto reports = core::CrashReports(server->data_dir().path()).pending();
  // Must hold before reports[0] is read below.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report["detail"]["satir"],
            json::parse(nested_body(core::MAX_JSON_DEPTH))["line"]);

  // The same shape with one more pair of brackets, so only the depth can explain the different
  // answer.
  const auto deeper = api->post_text("/api/local/ui-error", nested_body(core::MAX_JSON_DEPTH + 1));
  EXPECT_EQ(deeper.status, 422) << deeper.body;
}

INSTANTIATE_TEST_SUITE_P(SQLite, BodyDepth, testing::Values(test::Backend::sqlite),
                         test::backend_name);

// The head of a POST with a JSON body of `length` declared bytes.
std::string head_declaring(const std::string& path, std::size_t length) {
  // The length is only declared; the string ends with the blank line that closes the head, and the
  // caller decides whether a body follows.
  return "POST " + path +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(length) + "\r\n\r\n";
}

// Asks for the connection to be closed after the reply, because the callers read until the server
// closes and a kept-alive connection would hold them up.
std::string chunked_head(const std::string& path) {
  return "POST " + path +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
}

json body_of(const std::string& raw_reply) {
  // With exceptions off, a reply that is not JSON becomes a discarded value that equals nothing,
  // so the caller's comparison fails with its message instead of the test ending on a throw.
  return json::parse(test::raw_body(raw_reply), nullptr, false);
}

class BodySize : public ::testing::Test {
 protected:
  // A fatal assertion leaves only this helper, so a caller's loop still goes on to its next case.
  void expect_served() {
    auto health = server.client()->Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
  }

  test::TestServer server;
};

TEST_F(BodySize, ADeclaredBodyLongerThanItsRouteTakesIsRefusedBeforeItIsSent) {
  // The refusal does not depend on a route being there: the last path is served by none and still
  // gets 413, not 404.
  const struct {
    std::string path;
    std::size_t length;
  } cases[] = {
      {"/api/auth/login", 64 * 1024 * 1024},
      {"/api/sales", LIMIT + 1},
      {"/api/local/ui-error", LIMIT + 1},
      {"/api/nothing/here", LIMIT + 1},
  };
  for (const auto& c : cases) {
    // A new connection for each case, since the server closes the one it refused on.
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.send(head_declaring(c.path, c.length)));
    // Not a byte of the body is sent: the server answers from the head alone, then closes.
    const std::string reply = connection.read_until_closed(seconds(30));
    EXPECT_EQ(test::raw_status(reply), 413) << c.path << "\n" << reply;
    EXPECT_EQ(body_of(reply), json({{"detail", TOO_LARGE}})) << c.path;
    expect_served();
  }
}

TEST_F(BodySize, ABodyOfTheRouteLimitIsRead) {
  // The text around the filler takes 15 bytes, 13 before it and 2 after, so LIMIT - 15 letters
  // make a body of exactly LIMIT bytes.
  const std::string report = R"({"message": ")" + std::string(LIMIT - 15, 'm') + R"("})";
  ASSERT_EQ(report.size(), LIMIT);
  auto reply = server.client()->Post("/api/local/ui-error", report, "application/json");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200) << reply->body;
}

TEST_F(BodySize, AChunkedBodyIsReadOnlyUpToItsRouteLimit) {
  for (const char* path : {"/api/auth/login", "/api/local/ui-error"}) {
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.send(chunked_head(path)));
    // The result is not checked: the server may stop reading and close long before 16 MB have gone
    // out, and a failed send is then no fault. Spaces are legal before a JSON value, so nothing
    // but the size is wrong so far.
    connection.send_chunked(std::string(16 * 1024 * 1024, ' '));  // taken up to the limit
    const std::string reply = connection.read_until_closed(seconds(30));
    EXPECT_EQ(test::raw_status(reply), 413) << path << "\n" << reply.substr(0, 300);
    EXPECT_EQ(body_of(reply), json({{"detail", TOO_LARGE}})) << path;
    expect_served();
  }
}

TEST_F(BodySize, AChunkedBodyWithinItsLimitIsServed) {
  RawConnection connection(server.port());
  ASSERT_TRUE(connection.send(chunked_head("/api/local/ui-error")));
  // The chunk size is hexadecimal: e is 14, the length of {"message": 1}. The chunk of size 0 ends
  // the body.
  ASSERT_TRUE(connection.send("e\r\n{\"message\": 1}\r\n0\r\n\r\n"));
  const std::string reply = connection.read_until_closed(seconds(30));
  EXPECT_EQ(test::raw_status(reply), 200) << reply;
  EXPECT_EQ(body_of(reply), json({{"ok", true}}));
}

TEST_F(BodySize, AMultipartBodyIsRefusedUnread) {
  const std::string form =
      "--XX\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nhata\r\n--XX--\r\n";
  auto reply =
      server.client()->Post("/api/local/ui-error", form, "multipart/form-data; boundary=XX");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 422) << reply->body;
  // The form carries a message, so an empty list shows that nothing of it was recorded as a
  // report.
  EXPECT_TRUE(core::CrashReports(server.data_dir().path()).pending().empty());
}

}  // namespace
}  // namespace market::app
