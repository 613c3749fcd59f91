/*
 * Asks for the same reply under different Accept-Encoding headers and checks both the encoding the
 * server picks and that the unpacked body equals the plain one.
 */
#include "market/app/server/reply_encoding.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_server.hpp"

namespace market::app {
namespace {

using test::TestServer;

struct Accepted {
  const char* accept_encoding;
  const char* content_encoding;  // what the reply comes in
};

TEST(ReplyEncoding, AReplyComesGzippedOrPlainNeverInTheSlowBrotli) {
  TestServer server;
  auto plain_client = server.client();
  // Keeps the client library from unpacking the body, so the reply is seen as it was sent.
  plain_client->set_decompress(false);
  const auto plain = plain_client->Get("/api/auth/meta", {{"Accept-Encoding", "identity"}});
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->status, 200);
  ASSERT_FALSE(plain->has_header("Content-Encoding"));

  // The expected "" stands for a plain reply, as `get_header_value` gives an empty string for a
  // header that is not there. Brotli or deflate offered alone therefore falls back to no encoding,
  // and the order of the names does not matter.
  const Accepted cases[] = {
      {"gzip, deflate, br", "gzip"},  // what browsers send
      {"br, gzip", "gzip"},
      {"br", ""},
      {"deflate", ""},
  };
  for (const Accepted& accepted : cases) {
    auto client = server.client();
    client->set_decompress(false);
    const auto raw = client->Get("/api/auth/meta", {{"Accept-Encoding", accepted.accept_encoding}});
    ASSERT_TRUE(raw) << accepted.accept_encoding;
    EXPECT_EQ(raw->get_header_value("Content-Encoding"), accepted.content_encoding)
        << accepted.accept_encoding;
    // A second client with unpacking left on reads the reply as a real one would, which shows that
    // the encoded bytes hold the whole body.
    auto reading = server.client();
    const auto read =
        reading->Get("/api/auth/meta", {{"Accept-Encoding", accepted.accept_encoding}});
    ASSERT_TRUE(read) << accepted.accept_encoding;
    EXPECT_EQ(read->body, plain->body) << accepted.accept_encoding;
  }
}

}  // namespace
}  // namespace market::app
