/*
 * Splits the byte stream of a socket into HTTP/1.1 messages while keeping their bytes as they
 * came, so that they can be passed on unchanged. A WireReader takes the head first, then lets the
 * head's own headers decide how far the body reaches. Bytes received beyond one message stay in
 * the reader's buffer and begin the next, so the same reader must serve a connection for as long
 * as it is read. Headers are looked up in the stored head text each time, with no parsed copy to
 * keep in step.
 */
#include "tests/support/fakes/http_wire.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>

#include "market/core/text/ascii.hpp"

namespace market::test {
namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";

// Calls `visit(line)` for every header line of `head` (start line and blank line excluded).
template <typename Visit>
void each_header_line(std::string_view head, Visit visit) {
  // The CRLF that ends one line is where the search for the next begins. Two CRLFs in a row give
  // end == start, the blank line, which stops the walk.
  std::size_t at = head.find("\r\n");
  while (at != std::string_view::npos) {
    const std::size_t start = at + 2;
    const std::size_t end = head.find("\r\n", start);
    if (end == std::string_view::npos || end == start) return;
    visit(head.substr(start, end - start));
    at = end;
  }
}

bool names_header(std::string_view line, std::string_view name) {
  const std::size_t colon = line.find(':');
  return colon != std::string_view::npos &&
         core::equals_ignoring_case(core::trim(line.substr(0, colon)), name);
}

// The length of the complete chunked body at the start of `data`, trailers included;
// nullopt while more bytes are needed.
std::optional<std::size_t> chunked_length(std::string_view data) {
  // For "4\r\nabcd\r\n0\r\n\r\n" the first size line moves at to 3, the data and its CRLF to 9,
  // the zero size line to 12 and the blank line to 14, the length returned.
  std::size_t at = 0;
  for (;;) {
    const std::size_t line_end = data.find("\r\n", at);
    if (line_end == std::string_view::npos) return std::nullopt;
    // Parsing stops at the first character that is not a hex digit, so a chunk extension as in
    // "4;a=b" still gives 4. The copy supplies the terminating NUL that a string_view lacks.
    const std::size_t size =
        std::strtoull(std::string(data.substr(at, line_end - at)).c_str(), nullptr, 16);
    at = line_end + 2;
    if (size == 0) break;
    at += size + 2;
    if (at > data.size()) return std::nullopt;
  }
  // After the zero chunk come optional trailer lines; the body ends only with an empty one.
  for (;;) {
    const std::size_t line_end = data.find("\r\n", at);
    if (line_end == std::string_view::npos) return std::nullopt;
    const bool last = line_end == at;
    at = line_end + 2;
    if (last) return at;
  }
}

}  // namespace

std::optional<std::string> WireMessage::header(std::string_view name) const {
  std::optional<std::string> found;
  each_header_line(head, [&](std::string_view line) {
    if (!found && names_header(line, name)) {
      found = core::trim(line.substr(line.find(':') + 1));
    }
  });
  return found;
}

std::string WireMessage::start_word(std::size_t index) const {
  std::string_view line = std::string_view(head).substr(0, head.find("\r\n"));
  for (std::size_t i = 0;; ++i) {
    const std::size_t space = line.find(' ');
    // Word 2 is the whole rest of the line, since a reason phrase may hold spaces: "HTTP/1.1 404
    // Not Found" gives "Not Found".
    if (i == index) return std::string(i == 2 ? line : line.substr(0, space));
    if (space == std::string_view::npos) return "";
    line.remove_prefix(space + 1);
  }
}

std::string WireMessage::head_with(std::string_view name,
                                   const std::optional<std::string>& value) const {
  std::string out = head.substr(0, head.find("\r\n") + 2);
  each_header_line(head, [&](std::string_view line) {
    if (!names_header(line, name)) out.append(line).append("\r\n");
  });
  // The new line goes after the remaining headers, wherever the removed one stood.
  if (value) out.append(name).append(": ").append(*value).append("\r\n");
  return out + "\r\n";
}

std::optional<WireMessage> WireReader::request() {
  auto head_bytes = head();
  if (!head_bytes) return std::nullopt;
  WireMessage message{std::move(*head_bytes), {}};
  const auto expect = message.header("Expect");
  // The client may hold its body back until it sees this answer, so it has to go out before the
  // body is read, or both sides would wait.
  if (expect && core::equals_ignoring_case(*expect, "100-continue") &&
      !send_all(socket_, "HTTP/1.1 100 Continue\r\n\r\n")) {
    return std::nullopt;
  }
  bool until_close = false;
  // Reading until close is not allowed for a request: the client keeps the connection open for its
  // reply, so the read would block.
  if (!body(message, false, until_close)) return std::nullopt;
  return message;
}

std::optional<WireMessage> WireReader::reply(std::string_view method, bool& until_close) {
  until_close = false;
  for (;;) {
    auto head_bytes = head();
    if (!head_bytes) return std::nullopt;
    WireMessage message{std::move(*head_bytes), {}};
    const int status = std::atoi(message.start_word(1).c_str());
    if (status >= 100 && status < 200) continue;
    // These replies have no body even when a Content-Length is present, as with HEAD; waiting for
    // one would block or swallow the next reply.
    const bool bodiless = method == "HEAD" || status == 204 || status == 304;
    if (!bodiless && !body(message, true, until_close)) return std::nullopt;
    return message;
  }
}

std::optional<std::string> WireReader::head() {
  for (;;) {
    const std::size_t end = buffer_.find(kEndOfHead);
    if (end != std::string::npos) {
      std::string out = buffer_.substr(0, end + kEndOfHead.size());
      buffer_.erase(0, out.size());
      return out;
    }
    if (!fill()) return std::nullopt;
  }
}

bool WireReader::body(WireMessage& message, bool allow_until_close, bool& until_close) {
  const auto coding = message.header("Transfer-Encoding");
  if (coding && core::ascii_lower(*coding).find("chunked") != std::string::npos) {
    for (;;) {
      // Measured again from the start of the buffer after each read, since chunked_length keeps no
      // state between calls.
      if (const auto length = chunked_length(buffer_)) {
        message.body = buffer_.substr(0, *length);
        buffer_.erase(0, *length);
        return true;
      }
      if (!fill()) return false;
    }
  }
  if (const auto length = message.header("Content-Length")) {
    const std::size_t size = std::strtoull(length->c_str(), nullptr, 10);
    while (buffer_.size() < size) {
      if (!fill()) return false;
    }
    message.body = buffer_.substr(0, size);
    buffer_.erase(0, size);
    return true;
  }
  if (!allow_until_close) return true;
  until_close = true;
  while (fill()) {
  }
  message.body = std::move(buffer_);
  // A moved-from string has unspecified content, so it is emptied explicitly.
  buffer_.clear();
  return true;
}

bool WireReader::fill() {
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

bool send_all(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may accept only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer an
    // error result instead of a SIGPIPE that would end the process.
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace market::test
