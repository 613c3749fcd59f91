/*
 * Works out from the bytes received so far whether a request can be answered, needs more bytes,
 * must be streamed or is to be refused. It finds the end of the head, picks three headers out of
 * it and weighs the body they declare against the limits. No state is kept between calls: the
 * caller hands back `resume` from the previous result.
 */
#include "market/app/server/request_framing.hpp"

#include <cstdlib>
#include <string>

#include "market/core/text/ascii.hpp"

namespace market::app {
namespace {

constexpr std::string_view HEAD_END = "\r\n\r\n";
constexpr auto BODY_FLOOR = std::chrono::seconds(10);
constexpr std::uint64_t BODY_BYTES_PER_SECOND = 32 * 1024;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// What the framework reads of a head's header lines to find the body.
struct BodyHeaders {
  // These view the received bytes, so they hold just as long as that buffer is unchanged. An empty
  // value still counts as found.
  std::optional<std::string_view> content_length;
  std::optional<std::string_view> transfer_encoding;
  std::optional<std::string_view> expect;
};

// The header lines of `head` (request line and final empty line excluded), split as the
// framework splits them: the name is everything before the first colon, the value is trimmed
// of blanks and tabs. Of repeated headers the first counts.
BodyHeaders body_headers(std::string_view head) {
  BodyHeaders found;
  std::size_t line_start = head.find("\r\n");
  // The final empty line is visited too and passed over for want of a colon; the next step would
  // reach the end of the head, which stops the loop.
  while (line_start != std::string_view::npos && line_start + 2 < head.size()) {
    line_start += 2;
    const std::size_t line_end = head.find("\r\n", line_start);
    std::string_view line = head.substr(line_start, line_end - line_start);
    line_start = line_end;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
    for (auto [wanted, slot] : {std::pair{"Content-Length", &found.content_length},
                                std::pair{"Transfer-Encoding", &found.transfer_encoding},
                                std::pair{"Expect", &found.expect}}) {
      if (!*slot && core::equals_ignoring_case(name, wanted)) *slot = value;
    }
  }
  return found;
}

// Content-Length as the framework reads it: strtoull of the text.
std::uint64_t declared_length(std::string_view text) {
  // The copy supplies the terminating null strtoull needs. "12abc" gives 12, no digits give 0, and
  // a number too large gives the highest value.
  return std::strtoull(std::string(text).c_str(), nullptr, 10);
}

}  // namespace

RequestFraming frame_request(std::string_view received, std::size_t max_head, std::size_t max_body,
                             std::size_t resume) {
  RequestFraming framing;
  const std::size_t head_end = received.find(HEAD_END, resume);
  if (head_end == std::string_view::npos) {
    framing.state = received.size() > max_head ? RequestFraming::State::refused
                                               : RequestFraming::State::incomplete;
    // The last three bytes are searched again, since the four-byte end may arrive split: after 100
    // bytes the search resumes at 97. Below four bytes the subtraction would wrap, hence 0.
    framing.resume = received.size() < HEAD_END.size() ? 0 : received.size() - HEAD_END.size() + 1;
    return framing;
  }
  framing.resume = head_end;
  const std::size_t head_size = head_end + HEAD_END.size();
  // Checked again because a head over the limit may arrive whole in one piece, passing the check
  // above.
  if (head_size > max_head) {
    framing.state = RequestFraming::State::refused;
    return framing;
  }
  framing.head = head_size;
  const BodyHeaders headers = body_headers(received.substr(0, head_size));
  const bool chunked = headers.transfer_encoding &&
                       core::equals_ignoring_case(*headers.transfer_encoding, "chunked");
  if (headers.content_length && !chunked) {
    framing.declared_body = declared_length(*headers.content_length);
  }
  const std::uint64_t body = framing.declared_body.value_or(0);
  const bool asks_to_continue = headers.expect && *headers.expect == "100-continue";
  // Decided before the size is added up, so a huge declared length does not reach the sum below.
  if (chunked || asks_to_continue || body > max_body) {
    framing.state = RequestFraming::State::streamed;
    return framing;
  }
  const std::size_t size = head_size + static_cast<std::size_t>(body);
  // With a head of 80 bytes and a body of 20, 130 received bytes are complete at 100 and the other
  // 30 belong to the next request. At 90 the state stays incomplete, with `head` already set.
  if (received.size() >= size) {
    framing.state = RequestFraming::State::complete;
    framing.size = size;
  }
  return framing;
}

std::chrono::seconds body_time(std::uint64_t length) {
  // Whole seconds: 64 KiB gets 12 s, and anything under 32 KiB the bare 10 s.
  return BODY_FLOOR + std::chrono::seconds(length / BODY_BYTES_PER_SECOND);
}

}  // namespace market::app
