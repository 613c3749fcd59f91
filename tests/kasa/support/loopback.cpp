#include "tests/kasa/support/loopback.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <vector>

#include "market/config.hpp"

namespace market::testing {
namespace {

constexpr int LOWEST = 61000;
constexpr int HIGHEST = 65535;

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A listening socket on the port, or -1 when it cannot be bound.
int listen_on(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const sockaddr_in address = loopback(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool bindable(int port) {
  const int fd = listen_on(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string http_reply(int status, const std::string& type, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}

std::string reply_for(Answer answer) {
  switch (answer) {
    case Answer::http_page:
      return http_reply(200, "text/html", "<html><body>Yazıcı paneli</body></html>");
    case Answer::cloud_health:
      return http_reply(200, "application/json", R"({"ok":true,"version":"1.0.1","mode":"cloud"})");
    case Answer::no_version:
      return http_reply(200, "application/json", R"({"ok":true,"mode":"local"})");
    case Answer::json_array:
      return http_reply(200, "application/json", R"(["local","1.0.1"])");
    case Answer::service_down:
      return http_reply(503, "application/json", R"({"detail":"bakımda"})");
    case Answer::hang_up:
    case Answer::silence:
      break;
  }
  return "";
}

}  // namespace

int free_port_range(int count) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> first(LOWEST, HIGHEST - count);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int base = first(random);
    bool all_free = true;
    for (int port = base; port < base + count && all_free; ++port) all_free = bindable(port);
    if (all_free) return base;
  }
  throw std::runtime_error("no free port range");
}

bool port_in_use(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

ForeignProgram::ForeignProgram(int port, Answer answer) : answer_(answer) {
  listener_ = listen_on(port);
  if (listener_ < 0) throw std::runtime_error("port taken: " + std::to_string(port));
  if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  thread_ = std::thread([this] { serve(); });
}

ForeignProgram::~ForeignProgram() {
  ::write(wake_[1], "x", 1);
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void ForeignProgram::serve() {
  std::vector<int> held;
  for (;;) {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    ::poll(watched, 2, -1);
    if (watched[1].revents) break;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    if (answer_ == Answer::silence) {
      held.push_back(connection);
      continue;
    }
    char request[4096];
    ::recv(connection, request, sizeof request, 0);
    const std::string reply = reply_for(answer_);
    ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(connection);
  }
  for (int connection : held) ::close(connection);
}

RunningInstance::RunningInstance(int port) {
  app_ = app::build_application(
      load_settings({{"MARKET_MODE", "local"}, {"MARKET_DATA_DIR", data_dir_.str()}}));
  server_ = std::make_unique<app::HttpServer>(*app_);
  server_->bind("127.0.0.1", port);
  thread_ = std::thread([this] {
    try {
      server_->run();
    } catch (...) {
      failed_ = true;
    }
  });
  while (!server_->is_running() && !failed_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (failed_) {
    thread_.join();
    throw std::runtime_error("the instance did not start");
  }
}

RunningInstance::~RunningInstance() {
  server_->stop();
  thread_.join();
}

}  // namespace market::testing
