#include "market/app/server/connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace market::app {

Connection::~Connection() {
  ::shutdown(socket_, SHUT_RDWR);
  ::close(socket_);
}

void Connection::consume(std::size_t count) {
  consumed_ = std::min(consumed_ + count, received_.size());
}

ssize_t Connection::receive(std::size_t most) {
  // Consumed bytes are dropped first, so the buffer holds at most the unread bytes and `most`.
  if (consumed_ > 0) {
    received_.erase(0, consumed_);
    consumed_ = 0;
  }
  const std::size_t had = received_.size();
  received_.resize(had + most);
  const ssize_t count = ::recv(socket_, received_.data() + had, most, MSG_DONTWAIT);
  received_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  return count;
}

}  // namespace market::app
