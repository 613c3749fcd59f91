/*
 * Checks how the front request in a buffer of received bytes is measured: where its head ends, how
 * long it is in all, and whether it is complete, still arriving, to be streamed or refused. One
 * test runs a table of buffers through `frame_request`, the other feeds it a growing buffer and
 * hands back the resume point of the call before. No socket is involved, so each case is just a
 * string and its expected numbers.
 */
#include "market/app/server/request_framing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace market::app {
namespace {

using State = RequestFraming::State;

constexpr std::size_t MAX_HEAD = 1024;
// Small enough to test both sides of the limit by declaring 100 and 101 bytes.
constexpr std::size_t MAX_BODY = 100;

const std::string GET = "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Each header passed in must end with its own line end; the one added after them makes the blank
// line that closes the head.
std::string post(const std::string& headers, const std::string& body = "") {
  return "POST /api/x HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
}

TEST(RequestFraming, TellsHowMuchOfTheFrontRequestHasArrived) {
  const std::string five = post("Content-Length: 5\r\n", "abcde");
  // The head without the 5 bytes of "abcde". Other cases are given relative to it: two blanks and
  // a tab more make + 3, a second header "Content-Length: 50" with its line end makes + 20, and
  // "100" in place of "5" makes + 2.
  const std::size_t five_head = five.size() - 5;
  const std::string chunked = post("Content-Length: 5\r\nTransfer-Encoding: Chunked\r\n");
  const std::string continued = post("Content-Length: 5\r\nExpect: 100-continue\r\n");
  const std::string long_body = post("Content-Length: 101\r\n");
  // `head` stays 0 until the blank line has arrived, and `size` is set only for a complete
  // request. `declared` is empty without a Content-Length, and also for a chunked body, whose
  // length header is not heeded.
  const struct {
    const char* what;
    std::string received;
    State state;
    std::size_t head;
    std::size_t size;
    std::optional<std::uint64_t> declared;
  } cases[] = {
      {"a head without a body", GET, State::complete, GET.size(), GET.size(), {}},
      {"a head not yet ended", GET.substr(0, GET.size() - 2), State::incomplete, 0, 0, {}},
      {"nothing yet", "", State::incomplete, 0, 0, {}},
      {"a body not yet whole", five.substr(0, five.size() - 1), State::incomplete, five_head, 0, 5},
      {"a whole body", five, State::complete, five_head, five.size(), 5},
      {"the next request's bytes are left out", five + GET, State::complete, five_head, five.size(),
       5},
      {"a header name in any case", post("content-LENGTH: 5\r\n", "abcde"), State::complete,
       five_head, five.size(), 5},
      {"a value with blanks around it", post("Content-Length:  5 \t\r\n", "abcde"), State::complete,
       five_head + 3, five.size() + 3, 5},
      {"the first of two lengths", post("Content-Length: 5\r\nContent-Length: 50\r\n", "abcde"),
       State::complete, five_head + 20, five.size() + 20, 5},
      {"a chunked body whatever its length says", chunked, State::streamed, chunked.size(), 0, {}},
      {"a client waiting for 100 Continue", continued, State::streamed, continued.size(), 0, 5},
      {"a body longer than the limit", long_body, State::streamed, long_body.size(), 0, 101},
      {"a body as long as the limit", post("Content-Length: 100\r\n"), State::incomplete,
       five_head + 2, 0, 100},
      {"a head longer than the limit, unended",
       "GET /" + std::string(MAX_HEAD, 'a'),
       State::refused,
       0,
       0,
       {}},
      {"a head longer than the limit, ended",
       "GET /" + std::string(MAX_HEAD, 'a') + " HTTP/1.1\r\n\r\n",
       State::refused,
       0,
       0,
       {}},
      {"a body header of another name",
       post("X-Content-Length: 5\r\n"),
       State::complete,
       five_head + 2,
       five_head + 2,
       {}},
  };
  for (const auto& c : cases) {
    const RequestFraming framing = frame_request(c.received, MAX_HEAD, MAX_BODY);
    EXPECT_EQ(framing.state, c.state) << c.what;
    EXPECT_EQ(framing.head, c.head) << c.what;
    EXPECT_EQ(framing.size, c.size) << c.what;
    EXPECT_EQ(framing.declared_body, c.declared) << c.what;
  }
}

TEST(RequestFraming, AHeadArrivingAByteAtATimeIsFramedAsIfItCameAtOnce) {
  const std::string request = post("Content-Length: 5\r\n", "abcde") + GET;
  // The buffer also holds a second request, so the size has to stop at the end of the first.
  const RequestFraming at_once = frame_request(request, MAX_HEAD, MAX_BODY);
  RequestFraming framing;
  std::size_t arrived = 0;
  while (framing.state == State::incomplete && arrived < request.size()) {
    ++arrived;
    // Each call is given the `resume` of the one before, so the search for the end of the head can
    // go on from there; the head's closing bytes arrive in separate calls and must still be
    // recognised.
    framing = frame_request(std::string_view(request).substr(0, arrived), MAX_HEAD, MAX_BODY,
                            framing.resume);
  }
  EXPECT_EQ(framing.state, State::complete);
  EXPECT_EQ(framing.size, at_once.size);
  // The loop ends at the first state other than incomplete, so this shows that the request was
  // complete at its last byte, neither sooner nor after a byte of the next.
  EXPECT_EQ(arrived, at_once.size);
}

}  // namespace
}  // namespace market::app
