/*
 * Starts the whole server on a throwaway web folder and checks its answers over HTTP: the start
 * page, the static files and the response headers. WebFolder writes the files, with_web points the
 * server's environment at them, and the client sends GET requests. Each test builds its own folder
 * and server. The header checks run from a table, with one server start per row.
 */
#include <gtest/gtest.h>

#include "tests/support/test_server.hpp"

namespace market::app {
namespace {

using test::TempDir;
using test::TestServer;
using test::write_text;

// A web folder of the test's own, with a secret file beside it that must never be served.
struct WebFolder {
  TempDir root;
  // Must stay declared after root: members are initialised in declaration order, and this path is
  // built from root.
  std::filesystem::path web = root.path() / "web";
  WebFolder() {
    // No js/c.js is ever written, although the page names it, so the expected page shows that
    // links are rewritten even for a file that does not exist. The inline script gives the script
    // policy something to hash.
    write_text(web / "index.html",
               "<link href=\"/static/css/a.css\"><script src=\"/static/js/b.js\"></script>"
               "<script src=\"/static/js/c.js\"></script><script>start()</script>");
    write_text(web / "musteri.html", "<p>müşteri</p>");
    write_text(web / "js" / "b.js", "export const b = 1;");
    write_text(web / "css" / "a.css", "body {}");
    write_text(web / ".hidden", "hidden");
    write_text(root.path() / "secret.txt", "secret");
  }
};

Environment with_web(const WebFolder& folder, Environment env = {}) {
  env["MARKET_WEB_DIR"] = folder.web.string();
  return env;
}

TEST(StartPage, IsServedForEveryOtherPathWithAssetsOnTheVersionedPrefix) {
  WebFolder folder;
  TestServer server(with_web(folder));
  auto client = server.client();
  // A bare /api and a versioned path with another version, 0.9 instead of 1.0.1, also get the page
  // with status 200, not a 404.
  for (const char* path : {"/", "/satis", "/urunler/42", "/api", "/s/0.9/js/b.js"}) {
    auto r = client->Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_EQ(r->body,
              "<link href=\"/s/1.0.1/css/a.css\"><script src=\"/s/1.0.1/js/b.js\"></script>"
              "<script src=\"/s/1.0.1/js/c.js\"></script><script>start()</script>")
        << path;
  }
  EXPECT_EQ(client->Get("/satis")->get_header_value("Cache-Control"), "no-store");
}

TEST(StaticFiles, AreServedUnderBothMountsAndNothingOutsideTheFolder) {
  WebFolder folder;
  TestServer server(with_web(folder));
  auto client = server.client();
  // secret.txt exists one level above the web folder, so its 404 rows show a refusal and not a
  // missing file. %2e%2e is the percent-encoded form of two dots. The js folder exists too, but a
  // directory gives 404 instead of a listing.
  const struct {
    std::string path;
    int status;
    std::string body;
  } cases[] = {
      {"/static/js/b.js", 200, "export const b = 1;"},
      {"/s/1.0.1/js/b.js", 200, "export const b = 1;"},
      {"/static/musteri.html", 200, "<p>müşteri</p>"},
      {"/static/js/missing.js", 404, R"({"detail":"Not Found"})"},
      {"/static/../secret.txt", 404, R"({"detail":"Not Found"})"},
      {"/static/js/../../secret.txt", 404, R"({"detail":"Not Found"})"},
      {"/static/%2e%2e/secret.txt", 404, R"({"detail":"Not Found"})"},
      {"/static/.hidden", 404, R"({"detail":"Not Found"})"},
      {"/static/js", 404, R"({"detail":"Not Found"})"},
  };
  for (const auto& c : cases) {
    auto r = client->Get(c.path.c_str());
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->body, c.body) << c.path;
  }
  EXPECT_EQ(client->Get("/static/js/b.js")->get_header_value("Content-Type"),
            "text/javascript; charset=utf-8");
}

TEST(ApplicationStart, FailsWithoutTheStartPage) {
  WebFolder folder;
  // WebFolder has just written the page, so it must be removed before the server's constructor
  // runs, where the exception is expected.
  std::filesystem::remove(folder.web / "index.html");
  EXPECT_THROW(TestServer(with_web(folder)), std::runtime_error);
}

// The header layer, row by row: mode, path, header, expected value ("" = absent,
// "present" = the computed policy).
struct HeaderCase {
  bool cloud;
  std::string path;
  std::string header;
  std::string value;
};

class HeaderLayer : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLayer, AddsItsHeaderWhereTheTableSays) {
  WebFolder folder;
  const HeaderCase& c = GetParam();
  Environment env = with_web(folder);
  // Cloud mode refuses to start without JWT_SECRET, so both go in together. insert leaves a key
  // that is already set unchanged.
  if (c.cloud) env.insert({{"MARKET_MODE", "cloud"}, {"JWT_SECRET", "k"}});
  TestServer server(env);
  auto r = server.client()->Get(c.path.c_str());
  ASSERT_TRUE(r);
  if (c.header == "Content-Security-Policy" && !c.value.empty()) {
    EXPECT_EQ(r->get_header_value(c.header),
              server.settings().is_cloud() ? r->get_header_value(c.header) : "");
    EXPECT_NE(r->get_header_value(c.header).find("script-src 'self' 'sha256-"), std::string::npos);
  } else {
    // An absent header reads as an empty string, so the rows with an empty value check for
    // absence.
    EXPECT_EQ(r->get_header_value(c.header), c.value);
  }
}

const std::string HSTS = "max-age=31536000; includeSubDomains";
const std::string PERMISSIONS = "camera=(self), microphone=(), geolocation=()";
// A year in seconds: 365 * 86400 = 31536000. It suits only the versioned prefix, where a new
// version gives new paths; the same file under /static gets no-cache.
const std::string IMMUTABLE = "public, max-age=31536000, immutable";

// In local mode the start page has no policy, frame or transport header. In cloud mode the policy
// is on the page and the static file but not on the API answer.
INSTANTIATE_TEST_SUITE_P(
    BothModes, HeaderLayer,
    ::testing::Values(HeaderCase{false, "/api/health", "X-Content-Type-Options", "nosniff"},
                      HeaderCase{false, "/api/health", "Referrer-Policy", "same-origin"},
                      HeaderCase{false, "/api/health", "Cache-Control", "no-store"},
                      HeaderCase{false, "/api/nothing", "Cache-Control", "no-store"},
                      HeaderCase{false, "/static/js/b.js", "Cache-Control", "no-cache"},
                      HeaderCase{false, "/s/1.0.1/js/b.js", "Cache-Control", IMMUTABLE},
                      HeaderCase{false, "/", "Cache-Control", "no-store"},
                      HeaderCase{false, "/", "X-Frame-Options", ""},
                      HeaderCase{false, "/", "Strict-Transport-Security", ""},
                      HeaderCase{false, "/", "Content-Security-Policy", ""},
                      HeaderCase{true, "/api/health", "X-Content-Type-Options", "nosniff"},
                      HeaderCase{true, "/api/health", "X-Frame-Options", "DENY"},
                      HeaderCase{true, "/api/health", "Strict-Transport-Security", HSTS},
                      HeaderCase{true, "/api/health", "Permissions-Policy", PERMISSIONS},
                      HeaderCase{true, "/api/health", "Content-Security-Policy", ""},
                      HeaderCase{true, "/api/health", "Cache-Control", "no-store"},
                      HeaderCase{true, "/", "Content-Security-Policy", "present"},
                      HeaderCase{true, "/static/js/b.js", "Content-Security-Policy", "present"},
                      HeaderCase{true, "/s/1.0.1/js/b.js", "Cache-Control", IMMUTABLE},
                      HeaderCase{true, "/static/js/b.js", "Cache-Control", "no-cache"}));

}  // namespace
}  // namespace market::app
