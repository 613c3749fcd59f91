#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace market::test {

// One HTTP/1.1 message as it travelled: its head (start line and header lines, through the
// blank line) and its body bytes exactly as framed on the wire (chunked stays chunked).
struct WireMessage {
  std::string head;
  std::string body;

  // The value of the first header of that name (ASCII case ignored), blanks trimmed;
  // nullopt when absent.
  std::optional<std::string> header(std::string_view name) const;
  // The start line's words: "POST", "/api/sync/push?x=1", "HTTP/1.1" for a request;
  // "HTTP/1.1", "200", "OK" for a reply. Empty where the line has fewer.
  std::string start_word(std::size_t index) const;
  // The head with the named header's lines removed and, when `value` is given, one line
  // "{name}: {value}" put in their place.
  std::string head_with(std::string_view name, const std::optional<std::string>& value) const;
  std::string bytes() const { return head + body; }
};

// Reads framed HTTP/1.1 messages off one socket that the caller owns (and closes). Used by
// one thread; a shutdown of the socket from another thread ends a blocked read.
class WireReader {
 public:
  explicit WireReader(int socket) : socket_(socket) {}

  // The next request: head, then a body framed by Content-Length or chunked coding (none
  // without either). A head with "Expect: 100-continue" is answered "100 Continue" before
  // the body is read. nullopt when the peer closes or breaks off first.
  std::optional<WireMessage> request();
  // The next final reply to a request of `method` (interim 1xx replies are read past and
  // dropped). A reply framed by neither length nor chunks runs until the peer closes;
  // `until_close` then tells the caller that this connection is spent.
  std::optional<WireMessage> reply(std::string_view method, bool& until_close);

 private:
  std::optional<std::string> head();
  bool body(WireMessage& message, bool allow_until_close, bool& until_close);
  bool fill();

  int socket_;
  std::string buffer_;
};

// Writes all of `bytes`; false when the peer is gone.
bool send_all(int socket, std::string_view bytes);

}  // namespace market::test
