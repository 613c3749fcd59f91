/*
 * Runs a whole server and checks what a client sees of it: the reply to each kind of failure, the
 * crash reports and log lines left behind, the reading of bodies, queries and paths, and the
 * checks on Host and Origin. LocalServer gives each test its own server in local mode with extra
 * routes that fail or echo on purpose. The remaining tests start servers with other environments,
 * above all in cloud mode, where the local endpoints and the Host check are absent and CORS
 * applies.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "market/app/error_replies.hpp"
#include "market/core/crash.hpp"
#include "market/core/errors.hpp"
#include "market/log.hpp"
#include "tests/support/test_server.hpp"

namespace market::app {
namespace {

using nlohmann::json;
using test::TestServer;

// Test-only endpoints that fail in each of the ways an endpoint can.
void failing_routes(http::Router& router) {
  // Registers the routes without a guard, so the reply comes from the handler and not from a
  // sign-in check.
  auto add = [&](std::string method, std::string path, http::Handler handler) {
    router.add(
        {std::move(method), std::move(path), http::Guard::none(), std::move(handler), "test"});
  };
  add("GET", "/api/test/biz", [](http::GuardedRequest&) -> http::Reply {
    throw core::BizError("Bu işlem için yetkiniz yok", "yetki", 403);
  });
  // Leaves out code and status; the table of envelopes expects "hata" and 400 for them.
  add("GET", "/api/test/biz-default",
      [](http::GuardedRequest&) -> http::Reply { throw core::BizError("Stok yetersiz"); });
  add("GET", "/api/test/refuse",
      [](http::GuardedRequest&) -> http::Reply { throw core::HttpError(401, "Oturum gerekli"); });
  add("GET", "/api/test/refuse-bare",
      [](http::GuardedRequest&) -> http::Reply { throw core::HttpError(404); });
  add("GET", "/api/test/crash",
      [](http::GuardedRequest&) -> http::Reply { throw std::logic_error("boom"); });
  // The error text holds a byte that is not UTF-8 and a terminal escape, and the placeholder lets
  // the test put control characters into the path as well.
  add("GET", "/api/test/crash/{what}", [](http::GuardedRequest&) -> http::Reply {
    throw std::runtime_error("bozuk \xff\x1b[31m metin");
  });
  add("GET", "/api/test/limit", [](http::GuardedRequest& g) {
    return http::Reply::json({{"limit", g.request.query_int("limit", 100)},
                              {"all", g.request.query_bool("all", false)}});
  });
  add("POST", "/api/test/echo",
      [](http::GuardedRequest& g) { return http::Reply::json(g.request.body()); });
  add("GET", "/api/test/items/{id}", [](http::GuardedRequest& g) {
    return http::Reply::json({{"id", g.request.path_param("id")}});
  });
}

// Needed for letters such as "ş", which take two bytes in UTF-8 and so cannot be given to the
// repeating std::string constructor.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The result must have been asserted first, since it is dereferenced here; a body that is not JSON
// throws.
json body_of(const httplib::Result& result) {
  return json::parse(result->body);
}

// `server` has to stay above `client`, which is created from it and is destroyed first. As every
// test gets a new fixture, counts of crash reports start from zero.
class LocalServer : public ::testing::Test {
 protected:
  TestServer server{{}, failing_routes};
  std::unique_ptr<httplib::Client> client = server.client();
};

TEST_F(LocalServer, HealthReportsVersionAndMode) {
  auto r = client->Get("/api/health");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(body_of(r), json({{"ok", true}, {"version", "1.0.1"}, {"mode", "local"}}));
}

TEST_F(LocalServer, EveryFailureBecomesItsEnvelope) {
  // The two 404 replies differ in text: "Not Found" comes from an error thrown without a detail,
  // "Bulunamadı" from a path that no route serves. The "boom" of the crash must not appear in its
  // reply.
  const struct {
    std::string path;
    int status;
    json body;
  } cases[] = {
      {"/api/test/biz", 403, {{"detail", "Bu işlem için yetkiniz yok"}, {"code", "yetki"}}},
      {"/api/test/biz-default", 400, {{"detail", "Stok yetersiz"}, {"code", "hata"}}},
      {"/api/test/refuse", 401, {{"detail", "Oturum gerekli"}}},
      {"/api/test/refuse-bare", 404, {{"detail", "Not Found"}}},
      {"/api/nothing/here", 404, {{"detail", "Bulunamadı"}}},
      {"/api/test/crash", 500, {{"detail", UNEXPECTED_FAILURE_TEXT}, {"code", "hata"}}},
  };
  for (const auto& c : cases) {
    auto r = client->Get(c.path.c_str());
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(body_of(r), c.body) << c.path;
  }
}

TEST_F(LocalServer, TheUnexpectedFailureReplyCarriesNoneOfTheLayerHeaders) {
  auto r = client->Get("/api/test/crash");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  // An unexpected failure is answered outside the layers that add these headers to a reply.
  for (const char* header : {"X-Content-Type-Options", "Referrer-Policy", "Cache-Control"}) {
    EXPECT_FALSE(r->has_header(header)) << header;
  }
}

TEST_F(LocalServer, AnUnexpectedFailureIsRecordedAsACrashReport) {
  ASSERT_TRUE(client->Get("/api/test/crash"));
  const auto reports = core::CrashReports(server.data_dir().path()).pending();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report["kind"], "sunucu");
  // The reply hides the cause, but the report keeps it, after the method and path of the request.
  EXPECT_EQ(reports[0].report["message"], "GET /api/test/crash: boom");
  EXPECT_NE(reports[0].report["detail"]["traceback"].get<std::string>().find("boom"),
            std::string::npos);
}

TEST_F(LocalServer, AFailureIsLoggedWithTheTextFromOutsideEscaped) {
  // Sends the log into this test's own directory, where it is read back below.
  setup_logging(server.data_dir().path(), /*to_stderr=*/true);
  // %1B and %7F decode to the control characters ESC and DEL. Both are valid UTF-8, so the request
  // still reaches its route and the path goes into the log.
  auto r = client->Get("/api/test/crash/a%1Bb%7F");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  std::ifstream file(server.data_dir().path() / "logs" / "market.log", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The log must hold the four characters \x1b in place of the ESC byte; the b after them is the
  // plain letter from the path.
  EXPECT_NE(log.find("beklenmeyen hata: GET /api/test/crash/a\\x1bb\\x7f\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("bozuk \\xff\\x1b[31m metin"), std::string::npos) << log;
  // Looks through the whole log, so a raw byte in any other line fails too.
  for (char raw : {'\xff', '\x1b', '\x7f'}) EXPECT_EQ(log.find(raw), std::string::npos) << log;
}

TEST_F(LocalServer, TheInterfaceReportsItsFailuresCutToTheirLimits) {
  // The message and the stack are longer than what is kept: 600 letters are cut to 500, and 5000
  // to 3000. As "ş" is two bytes, the stack shows that characters are counted: 3000 of them are
  // 6000 bytes, and no letter is split.
  const json report = {{"message", std::string(600, 'm')},
                       {"source", "app.js"},
                       {"line", 42},
                       {"stack", repeat("ş", 5000)},
                       {"page", "/satis"}};
  auto r = client->Post("/api/local/ui-error", report.dump(), "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(body_of(r), json({{"ok", true}}));
  const auto reports = core::CrashReports(server.data_dir().path()).pending();
  ASSERT_EQ(reports.size(), 1u);
  const json& saved = reports[0].report;
  EXPECT_EQ(saved["kind"], "arayuz");
  EXPECT_EQ(saved["message"], std::string(500, 'm'));
  EXPECT_EQ(saved["detail"]["kaynak"], "app.js");
  EXPECT_EQ(saved["detail"]["satir"], 42);
  EXPECT_EQ(saved["detail"]["yigin"], repeat("ş", 3000));
  EXPECT_EQ(saved["detail"]["sayfa"], "/satis");

  ASSERT_TRUE(client->Post("/api/local/ui-error", "{}", "application/json"));
  const auto both = core::CrashReports(server.data_dir().path()).pending();
  ASSERT_EQ(both.size(), 2u);
  // The order of the two reports is not relied on; the one from the empty body is known by its
  // empty message, as the other holds 500 letters.
  json empty = (both[0].report["message"] == "" ? both[0].report : both[1].report)["detail"];
  // Depends on the machine the test runs on, so it is taken out before the exact comparison.
  empty.erase("os");
  // A missing line is stored as null, which keeps it apart from a real line number, while missing
  // texts become "".
  EXPECT_EQ(empty, json({{"kaynak", ""}, {"satir", nullptr}, {"yigin", ""}, {"sayfa", ""}}));
}

TEST_F(LocalServer, AWriteToAPathNoRouteServesIsMethodNotAllowed) {
  // /api/health is served for GET only, so a POST there gets the same 405 as a path nobody serves.
  // A GET to an unknown path gets 404 instead.
  for (const char* path : {"/api/unknown", "/api/health", "/anything"}) {
    auto r = client->Post(path, "{}", "application/json");
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 405) << path;
    EXPECT_EQ(body_of(r), json({{"detail", "Method Not Allowed"}})) << path;
  }
}

TEST_F(LocalServer, ABodyIsReadOnlyAsAJsonObjectSentAsJson) {
  auto ok = client->Post("/api/test/echo", R"({"a": 1})", "application/json; charset=utf-8");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(body_of(ok), json({{"a", 1}}));

  // An empty body counts as an empty object and is not refused as broken JSON.
  auto empty = client->Post("/api/test/echo", "", "application/json");
  ASSERT_TRUE(empty);
  EXPECT_EQ(body_of(empty), json::object());

  // The first three are sent as JSON but are not an object or do not parse; the last two hold a
  // good object under another content type.
  const struct {
    std::string body;
    std::string type;
  } refused[] = {
      {"[1, 2]", "application/json"},
      {"\"text\"", "application/json"},
      {"{not json", "application/json"},
      {R"({"a": 1})", "text/plain"},
      {R"({"a": 1})", "application/x-www-form-urlencoded"},
  };
  for (const auto& c : refused) {
    auto r = client->Post("/api/test/echo", c.body, c.type.c_str());
    ASSERT_TRUE(r) << c.body;
    EXPECT_EQ(r->status, 422) << c.body << " as " << c.type;
    // A refused body has a list of problems as its detail, where other failures have a plain text.
    EXPECT_TRUE(body_of(r)["detail"].is_array()) << c.body;
  }
}

TEST_F(LocalServer, QueryParametersMustReadAsTheirTypes) {
  auto ok = client->Get("/api/test/limit?limit=-5&all=true");
  ASSERT_TRUE(ok);
  EXPECT_EQ(body_of(ok), json({{"limit", -5}, {"all", true}}));
  // An empty value is refused as well: the default of 100 is for a parameter left out, not for one
  // that cannot be read.
  for (const char* query : {"?limit=ten", "?limit=", "?limit=1.5", "?all=maybe"}) {
    auto r = client->Get((std::string("/api/test/limit") + query).c_str());
    ASSERT_TRUE(r) << query;
    EXPECT_EQ(r->status, 422) << query;
  }
}

TEST_F(LocalServer, PathPlaceholdersMatchOneSegment) {
  auto r = client->Get("/api/test/items/abc");
  ASSERT_TRUE(r);
  EXPECT_EQ(body_of(r), json({{"id", "abc"}}));
  // The placeholder does not reach across a slash, so no route matches the longer path.
  auto deeper = client->Get("/api/test/items/abc/def");
  ASSERT_TRUE(deeper);
  EXPECT_EQ(deeper->status, 404);
}

TEST_F(LocalServer, OnlyLocalHostNamesAreServedWhateverHostSays) {
  // Port and letter case make no difference, but the name must match as a whole:
  // 127.0.0.1.evil.example starts with a local address and is still refused, as is an empty Host.
  const struct {
    std::string host;
    int status;
  } cases[] = {{"127.0.0.1", 200},
               {"localhost:4900", 200},
               {"LOCALHOST", 200},
               {"testserver", 200},
               {"evil.example", 400},
               {"127.0.0.1.evil.example", 400},
               {"", 400}};
  for (const auto& c : cases) {
    auto r = client->Get("/api/health", {{"Host", c.host}});
    ASSERT_TRUE(r) << c.host;
    EXPECT_EQ(r->status, c.status) << c.host;
  }
}

TEST(LocalHostCheck, StaysOnWhenHostNamesAnotherAddress) {
  // HOST is the server's own setting, not the request header: neither listening on all addresses
  // nor an empty value may switch the check off.
  for (const char* host : {"0.0.0.0", ""}) {
    TestServer server(Environment{{"HOST", host}});
    auto r = server.client()->Get("/api/health", {{"Host", "evil.example"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << "HOST=" << host;
  }
}

TEST_F(LocalServer, AWriteFromAnotherSitesPageIsRefused) {
  // The port is part of an origin, so the server's actual one has to be used for the request to
  // count as coming from its own page.
  const std::string own = "http://127.0.0.1:" + std::to_string(server.port());
  auto foreign = client->Post("/api/test/echo", {{"Origin", "https://evil.example"}}, "{}",
                              "application/json");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);

  auto same = client->Post("/api/test/echo", {{"Origin", own}}, "{}", "application/json");
  ASSERT_TRUE(same);
  EXPECT_EQ(same->status, 200);

  // Clients other than browsers commonly send no Origin, so a write without one is accepted.
  auto no_origin = client->Post("/api/test/echo", "{}", "application/json");
  ASSERT_TRUE(no_origin);
  EXPECT_EQ(no_origin->status, 200);

  // Only writes are refused by origin; a read with the same foreign origin is answered.
  auto read = client->Get("/api/health", {{"Origin", "https://evil.example"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 200);
}

TEST_F(LocalServer, TheDescriptionListsEveryRouteAndThePageLoads) {
  auto doc = client->Get("/api/_openapi.json");
  ASSERT_TRUE(doc);
  const json description = body_of(doc);
  EXPECT_EQ(description["info"]["title"], "Tavilor Vododa");
  EXPECT_EQ(description["info"]["version"], "1.0.1");
  EXPECT_TRUE(description["paths"]["/api/health"].contains("get"));
  EXPECT_TRUE(description["paths"]["/api/test/echo"]["post"].contains("requestBody"));
  EXPECT_EQ(description["paths"]["/api/test/items/{id}"]["get"]["parameters"][0]["name"], "id");

  auto page = client->Get("/api/_swagger");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("/static/js/api-docs.js"), std::string::npos);
  // The page only refers to its script, so the script is fetched too; without it the page would
  // load and show nothing useful.
  auto script = client->Get("/static/js/api-docs.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
}

TEST(CloudServer, HasNoShopComputerEndpointsAndNoHostCheck) {
  TestServer server(Environment{{"MARKET_MODE", "cloud"}, {"JWT_SECRET", "k"}});
  auto client = server.client();
  for (const char* path : {"/api/_openapi.json", "/api/_swagger"}) {
    auto r = client->Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << path;
  }
  // Not the 405 that a local server gives for a write to an unserved path; status and text are
  // both checked.
  auto ui_error = client->Post("/api/local/ui-error", "{}", "application/json");
  ASSERT_TRUE(ui_error);
  EXPECT_EQ(ui_error->status, 404);
  EXPECT_EQ(body_of(ui_error), json({{"detail", "Not Found"}}));

  // A Host name that a local server would refuse with 400 is answered here.
  auto health = client->Get("/api/health", {{"Host", "panel.example"}});
  ASSERT_TRUE(health);
  EXPECT_EQ(body_of(health)["mode"], "cloud");
}

TEST(CloudServer, OnlyTheOperatorsSitesMayCallFromABrowser) {
  TestServer server(Environment{{"MARKET_MODE", "cloud"},
                                {"JWT_SECRET", "k"},
                                {"MARKET_CORS_ORIGINS", "https://www.site.example"}});
  auto client = server.client();
  // What a browser sends by itself before a cross-site POST with a JSON body, to ask whether it
  // may.
  const httplib::Headers allowed_preflight = {{"Origin", "https://www.site.example"},
                                              {"Access-Control-Request-Method", "POST"},
                                              {"Access-Control-Request-Headers", "content-type"}};
  auto ok = client->Options("/api/health", allowed_preflight);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), "https://www.site.example");
  // Without this header a browser does not let the site read replies to requests made with
  // cookies.
  EXPECT_FALSE(ok->has_header("Access-Control-Allow-Credentials"));

  // Each one departs from the allowed preflight in a single respect: the site, then the method,
  // then the requested header.
  const httplib::Headers refused_preflights[] = {
      {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "POST"}},
      {{"Origin", "https://www.site.example"}, {"Access-Control-Request-Method", "DELETE"}},
      {{"Origin", "https://www.site.example"},
       {"Access-Control-Request-Method", "POST"},
       {"Access-Control-Request-Headers", "authorization"}},
  };
  for (const auto& headers : refused_preflights) {
    auto r = client->Options("/api/health", headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
  }

  auto simple = client->Get("/api/health", {{"Origin", "https://www.site.example"}});
  ASSERT_TRUE(simple);
  EXPECT_EQ(simple->get_header_value("Access-Control-Allow-Origin"), "https://www.site.example");
  // A foreign read still gets its reply; it is the missing header that makes the browser keep the
  // reply from the page.
  auto foreign = client->Get("/api/health", {{"Origin", "https://evil.example"}});
  ASSERT_TRUE(foreign);
  EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));
}

}  // namespace
}  // namespace market::app
