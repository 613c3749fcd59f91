#include "market/net/http_client.hpp"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "tests/support/fakes/local_http_server.hpp"

namespace market::net {
namespace {

using test::LocalHttpServer;

HttpRequest to(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

HttpRequest with_limit(const std::string& url, std::size_t max_body_bytes) {
  HttpRequest request = to(url);
  request.max_body_bytes = max_body_bytes;
  return request;
}

TEST(HttpClient, AnswersOfEveryStatusComeBackWithBodyAndHeaders) {
  LocalHttpServer fake([](httplib::Server& s) {
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_header("X-Answer", "yanıt");
      res.set_content("gövde " + std::string(req.matches[1]), "text/plain; charset=utf-8");
    });
  });
  for (int status : {200, 204, 404, 500}) {
    const HttpResponse reply = send(to(fake.url() + "/status/" + std::to_string(status)));
    EXPECT_EQ(reply.status, status);
    EXPECT_EQ(reply.ok(), status < 300) << status;
    EXPECT_EQ(reply.header("x-answer"), "yanıt") << status;
    EXPECT_EQ(reply.header("missing"), "");
    EXPECT_EQ(reply.body, status == 204 ? "" : "gövde " + std::to_string(status));
  }
}

TEST(HttpClient, SendsMethodBodyHeadersAndBasicCredentials) {
  httplib::Request seen;
  LocalHttpServer fake([&seen](httplib::Server& s) {
    auto record = [&seen](const httplib::Request& req, httplib::Response& res) {
      seen = req;
      res.set_content("ok", "text/plain");
    };
    s.Post("/echo", record);
    s.Put("/echo", record);
    s.Delete("/echo", record);
  });
  const std::string large(200000, 'x');
  const struct {
    std::string method;
    std::string body;
  } cases[] = {{"POST", R"({"a":1})"}, {"POST", ""}, {"PUT", large}, {"DELETE", ""}};
  for (const auto& c : cases) {
    HttpRequest request = to(fake.url() + "/echo?x=1");
    request.method = c.method;
    request.headers = {{"Content-Type", "application/json"}, {"X-Key", "anahtar"}};
    request.body = c.body;
    request.basic_auth = std::pair{"kullanici", "sifre:1"};
    const HttpResponse reply = send(request);
    EXPECT_EQ(reply.status, 200) << c.method;
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body) << c.method;
    EXPECT_EQ(seen.get_param_value("x"), "1");
    EXPECT_EQ(seen.get_header_value("X-Key"), "anahtar");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/json");
    // "kullanici:sifre:1" in Base64.
    EXPECT_EQ(seen.get_header_value("Authorization"), "Basic a3VsbGFuaWNpOnNpZnJlOjE=");
  }
}

TEST(HttpClient, ARedirectIsReturnedAndNeverFollowed) {
  int followed = 0;
  LocalHttpServer fake([&followed](httplib::Server& s) {
    s.Get("/moved",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/elsewhere"); });
    s.Get("/elsewhere", [&followed](const httplib::Request&, httplib::Response&) { ++followed; });
  });
  const HttpResponse reply = send(to(fake.url() + "/moved"));
  EXPECT_EQ(reply.status, 302);
  EXPECT_EQ(reply.header("Location"), "/elsewhere");
  EXPECT_EQ(followed, 0);
}

TEST(HttpClient, NoAnswerWithinTheTimeOutIsAFailure) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  LocalHttpServer fake([released](httplib::Server& s) {
    s.Get("/slow", [released](const httplib::Request&, httplib::Response& res) {
      released.wait_for(std::chrono::seconds(10));
      res.set_content("late", "text/plain");
    });
  });
  HttpRequest request = to(fake.url() + "/slow");
  request.timeout_ms = 200;
  EXPECT_THROW(send(request), NetError);
  release.set_value();
}

TEST(HttpClient, AClosedPortAndAnOverlongAnswerAreFailures) {
  int closed_port = 0;
  {
    LocalHttpServer gone([](httplib::Server&) {});
    closed_port = gone.port();
  }
  EXPECT_THROW(send(to("http://127.0.0.1:" + std::to_string(closed_port) + "/")), NetError);

  LocalHttpServer fake([](httplib::Server& s) {
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'y'), "text/plain");
    });
  });
  EXPECT_EQ(send(with_limit(fake.url() + "/big", 5000)).body.size(), 5000u);
  EXPECT_THROW(send(with_limit(fake.url() + "/big", 4999)), NetError);
}

TEST(HttpClient, ARequestWithoutAddressMethodOrTimeOutIsRefusedBeforeConnecting) {
  HttpRequest no_method = to("http://127.0.0.1:1/");
  no_method.method = "";
  HttpRequest no_time = to("http://127.0.0.1:1/");
  no_time.timeout_ms = 0;
  for (const HttpRequest& request : {to(""), no_method, no_time}) {
    EXPECT_THROW(send(request), std::invalid_argument) << request.url;
  }
}

TEST(HttpClient, OnlyHttpAndHttpsAreSpoken) {
  for (const char* url : {"file:///etc/passwd", "gopher://127.0.0.1:1/", "ftp://127.0.0.1:1/"}) {
    EXPECT_THROW(send(to(url)), NetError) << url;
  }
}

// A certificate for 127.0.0.1 signed by its own key, which no trust store knows.
struct SelfSigned {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();

  SelfSigned() {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST(HttpClient, AnHttpsServerWhoseCertificateDoesNotVerifyIsRefused) {
  SelfSigned credentials;
  int served = 0;
  LocalHttpServer fake(
      std::make_unique<httplib::SSLServer>(credentials.cert, credentials.key),
      [&served](httplib::Server& s) {
        s.Get("/", [&served](const httplib::Request&, httplib::Response& res) {
          ++served;
          res.set_content("secret", "text/plain");
        });
      },
      "https");
  EXPECT_THROW(send(to(fake.url() + "/")), NetError);
  EXPECT_EQ(served, 0);
}

}  // namespace
}  // namespace market::net
