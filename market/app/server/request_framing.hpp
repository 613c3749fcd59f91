#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace market::app {

// How much of the request at the front of a connection's received bytes has arrived, read the
// way the HTTP framework reads it: the head ends at the first empty line; a body follows when
// the head declares one with Content-Length (the first such header, its leading digits, as the
// framework takes it) or with Transfer-Encoding "chunked".
struct RequestFraming {
  enum class State {
    // More bytes are needed before the request can be answered.
    incomplete,
    // Head and body have arrived: the request is the first `size` bytes.
    complete,
    // The head has arrived; its body is read while the request is answered: chunked,
    // announced with "Expect: 100-continue" (the client sends it only once asked), or
    // declared longer than the body limit.
    streamed,
    // The head is longer than the head limit: the connection is to be closed.
    refused,
  };
  State state = State::incomplete;
  // The head's bytes, once its end has arrived; 0 before.
  std::size_t head = 0;
  // Complete only: the bytes of head and body.
  std::size_t size = 0;
  // Once the head has arrived: its Content-Length, unless it has none or is chunked.
  std::optional<std::uint64_t> declared_body;
  // Where the search for the head's end may resume once more bytes have arrived.
  std::size_t resume = 0;
};

// Frames `received`. Heads longer than `max_head` bytes are refused; bodies up to `max_body`
// bytes count as part of the request, longer ones make it streamed. `resume` is what an earlier
// framing of the first bytes of `received` gave (0 when there was none), so that a head
// arriving in many small pieces is not searched again from its start each time.
RequestFraming frame_request(std::string_view received, std::size_t max_head, std::size_t max_body,
                             std::size_t resume = 0);

// How long a body of `length` bytes may take to arrive: 10 s, and a second more for every
// 32 KiB.
std::chrono::seconds body_time(std::uint64_t length);

}  // namespace market::app
